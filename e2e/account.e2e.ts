import type { Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { accountApi, CURRENT_PASSWORD } from "./accountApi";
import { openWithFakeApi, type FakeApiPage } from "./support/fakeApiPage";
import { ARTIFACTS } from "./support/paths";
import type { RunningServer } from "./support/server";

const TOKEN = "admin-session";
let opened: FakeApiPage;
let server: RunningServer;
let page: Page;
let pageErrors: string[];
const api = accountApi(TOKEN, () => `${server.url}/codex-sign-in`);

const OK = "rgb(134, 184, 146)";
const DANGER = "rgb(201, 122, 106)";

beforeAll(async () => {
  opened = await openWithFakeApi(api.handler, TOKEN);
  ({ server, page, pageErrors } = opened);
});

afterAll(() => opened?.close());

const colourOf = (text: string) => page.getByText(text, { exact: true }).evaluate((el) => getComputedStyle(el).color);
const widthOf = (selector: string) => page.locator(selector).first().evaluate((el) => el.getBoundingClientRect().width);

it("the account page shows the quota, changes the password and forgets a memory", async () => {
  await page.goto(`${server.url}/#/settings`);
  await page.getByRole("heading", { name: "Кабінет", level: 1 }).waitFor();
  await page.getByText("Паузи довші за 0,6 с вирізати").waitFor();

  expect(await widthOf("main > div")).toBe(680);
  const bar = await page.evaluate(() => {
    const track = document.querySelector("main .progress-track")!.getBoundingClientRect();
    const fill = document.querySelector("main .progress-fill")!.getBoundingClientRect();
    return fill.width / track.width;
  });
  expect(bar).toBeCloseTo(42 / 120, 2);
  await page.getByText("Марта · роль: адміністратор").waitFor();
  expect(await page.getByText("проєктна · preference").count()).toBe(1);

  const change = page.getByRole("button", { name: "Змінити" });
  await page.getByLabel("Поточний пароль").fill("wrong-password");
  await page.getByLabel("Новий пароль (8+)").fill("1234567");
  expect(await change.isDisabled()).toBe(true);
  await page.getByLabel("Новий пароль (8+)").fill("12345678");
  await change.click();
  await page.getByText("Поточний пароль невірний").waitFor();
  expect(await colourOf("Поточний пароль невірний")).toBe(DANGER);
  expect(await page.getByLabel("Поточний пароль").inputValue()).toBe("wrong-password");

  await page.getByLabel("Поточний пароль").fill(CURRENT_PASSWORD);
  await change.click();
  await page.getByText("Пароль змінено ✓").waitFor();
  expect(await colourOf("Пароль змінено ✓")).toBe(OK);
  expect(await page.getByLabel("Новий пароль (8+)").inputValue()).toBe("");
  expect(api.currentPassword()).toBe("12345678");
  await page.screenshot({ path: `${ARTIFACTS}account.png`, fullPage: true });

  const row = page.locator(".check-row", { hasText: "Паузи довші за 0,6 с вирізати" });
  await row.getByRole("button", { name: "✕" }).click();
  await row.waitFor({ state: "detached" });
  expect(api.requests.filter((r) => r === "GET /api/memories")).toHaveLength(1);
  expect(api.requests).toContain("DELETE /api/memories/1");
  expect(pageErrors).toEqual([]);
});

it("the administration page saves text settings, edits users and connects, tests and disconnects Codex", async () => {
  await page.getByRole("navigation").getByRole("link", { name: "Адмін" }).click();
  await page.getByRole("heading", { name: "Адмін-кабінет", level: 1 }).waitFor();
  await page.getByText("ivan@studio.ua").waitFor();

  expect(await widthOf("main > div")).toBe(860);
  expect(await page.getByLabel("LLM-провайдер").evaluate((s: HTMLSelectElement) => s.selectedOptions[0].text)).toBe(
    "Auto (Codex → Claude → OpenAI)",
  );
  expect(await page.getByLabel("Image model").inputValue()).toBe("gpt-image-2");
  expect(await widthOf("label.field:has(select)")).toBe(230);
  expect(await widthOf("input[aria-label='Ліміт хвилин']")).toBe(78);
  expect(await widthOf("select[aria-label='Роль']")).toBe(110);
  expect(await page.locator(".status-chip").allTextContents()).toEqual(["admin", "user"]);
  await page.getByText("— · 3 обробок · 95.5 хв цього місяця").waitFor();

  await page.getByLabel("Anthropic model").fill("claude-sonnet");
  await page.getByLabel("AI-обкладинки (GPT-Image-2)").selectOption("false");
  await page.getByRole("button", { name: "Зберегти" }).click();
  await page.getByText("Збережено ✓").waitFor();
  expect(api.bodies["PUT /api/admin/settings"]).toEqual([
    { openai_api_key: "sk-…7Fq", image_model: "gpt-image-2", anthropic_model: "claude-sonnet", generate_ai_thumbnails: "false" },
  ]);
  await page.getByText("Збережено ✓").waitFor({ state: "detached" });

  const ivan = page.locator(".segment-row", { hasText: "ivan@studio.ua" });
  await ivan.getByLabel("Ліміт хвилин").fill("150 хв");
  await ivan.getByLabel("Ліміт хвилин").blur();
  await ivan.getByLabel("Роль").selectOption("admin");
  await ivan.locator(".status-chip.working").waitFor();
  expect(api.bodies["PUT /api/admin/users/2"]).toEqual([{ minutes_limit: 150 }, { role: "admin" }]);
  expect(await ivan.getByLabel("Ліміт хвилин").inputValue()).toBe("150 хв");

  const popup = page.waitForEvent("popup");
  await page.getByRole("button", { name: "Підключити ChatGPT" }).click();
  expect((await popup).url()).toBe(`${server.url}/codex-sign-in`);
  // The page reads the connection again only at its next loading step; a save is one.
  await page.getByRole("button", { name: "Зберегти" }).click();
  await page.getByText("✦ Підключено").waitFor();
  await page.getByRole("button", { name: "Перевірити з'єднання" }).click();
  const result = "✓ Працює · модель gpt-5-codex · відповідь: «Так, працюю.»";
  await page.getByText(result).waitFor();
  expect(await colourOf(result)).toBe(OK);
  await page.screenshot({ path: `${ARTIFACTS}admin.png`, fullPage: true });

  await page.getByRole("button", { name: "Відключити" }).click();
  await page.getByRole("button", { name: "Підключити ChatGPT" }).waitFor();
  expect(pageErrors).toEqual([]);
});
