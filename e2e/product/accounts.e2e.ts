import type { Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { launchBrowser, type Browser } from "../support/browser";
import { registerAccount, signIn, type EngineClient } from "../support/engineClient";
import { useProduct } from "../support/product";
import { navigationLinks, registerInUi, saveScreen, signInInUi, watchPageErrors } from "../support/studioUi";

const product = useProduct();
// The administrator works in a browser of their own: one profile keeps one session per origin.
let adminBrowser: Browser;
const pageErrors: string[] = [];

beforeAll(async () => {
  adminBrowser = await launchBrowser();
});

afterAll(async () => {
  await adminBrowser?.close();
});

const ADMIN = { name: "Марта", email: "marta@studio.ua", password: "first-admin-pass" };
const CREATOR = { name: "Тарас", email: "taras@studio.ua", password: "second-user-pass" };

async function userRow(admin: Page, email: string) {
  const row = admin.locator(".segment-row", { hasText: email });
  await row.waitFor();
  return row;
}

it("a second creator sees only their own studio until the administrator changes their limit and role", async () => {
  const { engine, browser, media } = product;
  const administrator: EngineClient = await registerAccount(engine.url, ADMIN.email, ADMIN.password, ADMIN.name);
  const [adminJob] = await administrator.upload(media.video);

  // The second account is an ordinary user: no administration entry, and "/admin" leaves the main area empty.
  const page = watchPageErrors(await browser.context.newPage(), pageErrors);
  await page.goto(`${engine.url}/`);
  await registerInUi(page, CREATOR);
  expect(await navigationLinks(page)).toEqual(["Студія", "Нова обробка", "Кабінет"]);
  await page.getByText("Тут з'являться ваші обробки.").waitFor();

  await page.goto(`${engine.url}/#/admin`);
  await page.locator("main.main").waitFor();
  expect(await page.locator("main.main").evaluate((main) => main.childElementCount)).toBe(0);
  expect(await page.getByRole("navigation").getByRole("link", { name: "Студія" }).count()).toBe(1);

  // The administrator's job stays out of reach: the engine answers 404 and the page never shows it.
  const refused = page.waitForResponse((r) => r.url().endsWith(`/api/jobs/${adminJob.id}`) && r.status() === 404);
  await page.goto(`${engine.url}/#/job/${adminJob.id}`);
  await refused;
  await page.waitForResponse((r) => r.url().endsWith(`/api/jobs/${adminJob.id}`) && r.status() === 404);
  expect(await page.locator("main.main").innerText()).toBe("Завантаження…");
  const creator = await signIn(engine.url, CREATOR.email, CREATOR.password);
  expect(await creator.call<unknown[]>("GET", "/api/jobs")).toEqual([]);

  // Once the administrator's video is finished, its file answers its owner's token only.
  await expect
    .poll(async () => (await administrator.call<{ status: string }>("GET", `/api/jobs/${adminJob.id}`)).status, { timeout: 120_000 })
    .toBe("completed");
  const finalOf = (token: string) => fetch(`${engine.url}/api/media/${adminJob.id}/final.mp4?token=${token}`);
  expect((await finalOf(administrator.token)).status).toBe(200);
  expect((await finalOf(creator.token)).status).toBe(404);

  // The administrator sets the creator's monthly limit to nothing left and makes them an administrator too.
  const admin = watchPageErrors(await adminBrowser.context.newPage(), pageErrors);
  await admin.goto(`${engine.url}/#/admin`);
  await signInInUi(admin, ADMIN.email, ADMIN.password);
  await admin.getByRole("heading", { name: "Користувачі та ліміти" }).waitFor();
  const row = await userRow(admin, CREATOR.email);
  expect(await row.innerText()).toContain("Тарас · 0 обробок · 0 хв цього місяця");
  await saveScreen(admin, "product-admin", true);

  const limitSaved = admin.waitForResponse((r) => r.request().method() === "PUT" && r.url().includes("/api/admin/users/"));
  await row.getByLabel("Ліміт хвилин").fill("0");
  await row.getByLabel("Ліміт хвилин").press("Tab");
  expect((await limitSaved).status()).toBe(200);
  const roleSaved = admin.waitForResponse((r) => r.request().method() === "PUT" && r.url().includes("/api/admin/users/"));
  await row.getByLabel("Роль").selectOption("admin");
  expect((await roleSaved).status()).toBe(200);
  await row.locator(".status-chip.working", { hasText: "admin" }).waitFor();

  // The creator's account page reads the new record: the quota, the role, and the administration entry.
  await page.getByRole("link", { name: "Кабінет" }).click();
  await page.getByText("роль: адміністратор").waitFor();
  const quota = page.locator(".panel .stat .value");
  expect(await quota.innerText()).toBe("0 / 0 хв");
  expect(await page.locator(".usage-box").innerText()).toContain("0 / 0 хв");
  expect(await navigationLinks(page)).toEqual(["Студія", "Нова обробка", "Кабінет", "Адмін"]);
  await saveScreen(page, "product-account", true);

  // With the month's minutes used up, an upload is refused with the engine's own words and nothing is created.
  await page.getByRole("link", { name: "Нова обробка" }).click();
  await page.locator("#video-upload").setInputFiles(media.video);
  await page.getByRole("button", { name: "Запустити обробку" }).click();
  await page.getByText("Ліміт хвилин на цей місяць вичерпано (0 хв). Зверніться до адміністратора.").waitFor();
  expect(await page.getByRole("button", { name: "Запустити обробку" }).isEnabled()).toBe(true);
  expect(new URL(page.url()).hash).toBe("#/new");
  expect(await creator.call<unknown[]>("GET", "/api/jobs")).toEqual([]);
  await saveScreen(page, "product-quota-refused");

  expect(pageErrors).toEqual([]);
});
