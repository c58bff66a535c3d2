import type { Page } from "playwright-core";
import { ARTIFACTS } from "./paths";

export interface Account {
  name: string;
  email: string;
  password: string;
}

/** Fills the registration tab of the sign-in screen and waits for the studio frame. */
export async function registerInUi(page: Page, account: Account): Promise<void> {
  await page.getByRole("button", { name: "Реєстрація" }).click();
  await page.getByPlaceholder("Як до вас звертатися").fill(account.name);
  await page.getByPlaceholder("you@example.com").fill(account.email);
  await page.getByPlaceholder("Мінімум 8 символів").fill(account.password);
  await page.getByRole("button", { name: "Створити акаунт" }).click();
  await page.getByRole("navigation").waitFor();
}

/** Signs in on the sign-in screen's first tab and waits for the studio frame. */
export async function signInInUi(page: Page, email: string, password: string): Promise<void> {
  await page.getByPlaceholder("you@example.com").fill(email);
  await page.getByPlaceholder("Мінімум 8 символів").fill(password);
  await page.getByRole("button", { name: "Увійти" }).click();
  await page.getByRole("navigation").waitFor();
}

/** The links of the sidebar, in their order. */
export function navigationLinks(page: Page): Promise<string[]> {
  return page.getByRole("navigation").getByRole("link").allTextContents();
}

/** Collects uncaught page errors, so a story can end by asserting there were none. */
export function watchPageErrors(page: Page, into: string[]): Page {
  page.on("pageerror", (err) => into.push(err.message));
  return page;
}

/** Keeps a picture of the screen under `e2e/artifacts/`; a whole-page picture starts from the top, where the sidebar sits. */
export async function saveScreen(page: Page, name: string, wholePage = false): Promise<void> {
  if (wholePage) await page.evaluate(() => window.scrollTo(0, 0));
  await page.screenshot({ path: `${ARTIFACTS}${name}.png`, fullPage: wholePage });
}
