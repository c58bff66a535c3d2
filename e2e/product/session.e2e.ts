import { expect, it } from "vitest";
import { signIn } from "../support/engineClient";
import { useProduct } from "../support/product";
import { registerInUi, signInInUi, watchPageErrors } from "../support/studioUi";

const product = useProduct();
const pageErrors: string[] = [];

const CREATOR = { name: "Ірина", email: "iryna@studio.ua", password: "old-password-1" };
const NEW_PASSWORD = "new-password-2";

it("a password changed on another device ends this session, and signing in again returns to the same job", async () => {
  const { engine, browser, media } = product;
  const page = watchPageErrors(await browser.context.newPage(), pageErrors);
  await page.goto(`${engine.url}/`);
  await registerInUi(page, CREATOR);

  const elsewhere = await signIn(engine.url, CREATOR.email, CREATOR.password);
  const [job] = await elsewhere.upload(media.audio);
  await page.goto(`${engine.url}/#/job/${job.id}`);
  await page.getByRole("heading", { level: 1, name: job.title }).waitFor();

  // The other device changes the password; the engine ends every other session, so the page's next poll is refused.
  await elsewhere.call("POST", "/api/auth/password", { current: CREATOR.password, new: NEW_PASSWORD });
  await page.getByRole("button", { name: "Увійти" }).waitFor();
  expect(await page.evaluate(() => localStorage.getItem("token"))).toBeNull();
  expect(new URL(page.url()).hash).toBe(`#/job/${job.id}`);

  // The old password no longer opens the studio; the new one returns to the job page that was open.
  await page.getByPlaceholder("you@example.com").fill(CREATOR.email);
  await page.getByPlaceholder("Мінімум 8 символів").fill(CREATOR.password);
  await page.getByRole("button", { name: "Увійти" }).click();
  await page.getByText("Невірний e-mail або пароль").waitFor();
  await signInInUi(page, CREATOR.email, NEW_PASSWORD);
  await page.getByRole("heading", { level: 1, name: job.title }).waitFor();
  expect(new URL(page.url()).hash).toBe(`#/job/${job.id}`);
  expect(pageErrors).toEqual([]);
});
