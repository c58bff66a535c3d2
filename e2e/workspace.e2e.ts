import type { Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { openWithFakeApi, type FakeApiPage } from "./support/fakeApiPage";
import { ARTIFACTS } from "./support/paths";
import type { RunningServer } from "./support/server";
import { workspaceApi } from "./workspaceApi";

const TOKEN = "workspace-token";
const LONG_NAME = `${"interview_with_the_guest_raw_take_".repeat(5)}final.mov`;
const api = workspaceApi(TOKEN);
let opened: FakeApiPage;
let server: RunningServer;
let page: Page;
let pageErrors: string[];

beforeAll(async () => {
  opened = await openWithFakeApi(api.handler, TOKEN);
  ({ server, page, pageErrors } = opened);
  // The polling timers run on the page's own clock, moved forward by the test.
  await page.clock.install();
});

afterAll(() => opened?.close());

const row = (name: string) => page.locator(".job-row", { has: page.locator(".name", { hasText: name }) });
const kicker = () => page.locator(".kicker").first();

it("uploads two videos into a new project, follows one through failure and retry to its result, and deletes it", async () => {
  await page.goto(`${server.url}/#/`);
  await page.getByText("Тут з'являться ваші обробки.").waitFor();
  await page.getByRole("link", { name: "+ Нова обробка" }).click();
  await page.locator(".template-card").first().waitFor();

  // One file arrives by a real drop, one through the picker.
  const dropped = await page.evaluateHandle(() => {
    const transfer = new DataTransfer();
    transfer.items.add(new File(["dropped bytes"], "drop.mp4", { type: "video/mp4" }));
    return transfer;
  });
  await page.dispatchEvent("label.dropzone", "dragover", { dataTransfer: dropped });
  // A drag-over is rendered at continuous priority, a moment after the event.
  await expect.poll(() => page.locator("label.dropzone").getAttribute("class")).toBe("dropzone over");
  await page.dispatchEvent("label.dropzone", "drop", { dataTransfer: dropped });
  await page.setInputFiles("#video-upload", { name: LONG_NAME, mimeType: "video/quicktime", buffer: Buffer.from("picked bytes") });
  expect(await page.locator(".file-pill > span").allTextContents()).toEqual(["drop.mp4", LONG_NAME]);
  await expect.poll(() => page.locator("label.dropzone").getAttribute("class")).toBe("dropzone");
  const zone = await page.locator("label.dropzone").boundingBox();
  const longPill = await page.locator(".file-pill").nth(1).boundingBox();
  expect(longPill!.x + longPill!.width).toBeLessThanOrEqual(zone!.x + zone!.width + 0.5);

  await page.locator(".template-card", { hasText: "лише звук" }).click();
  await page.getByLabel("Опишіть словами").fill("Прибери паузи ");
  await page.getByLabel("Куди публікуємо").selectOption("podcast");
  await page.getByLabel("Проєкт (пам'ять і стиль)").selectOption("__new__");
  await page.getByLabel("Назва нового проєкту").fill("  Новий канал ");
  await page.getByLabel("Стиль обкладинки").fill("темний фон");
  await page.getByLabel("Приклад стилю — зображення").setInputFiles({ name: "look.png", mimeType: "image/png", buffer: Buffer.from("png") });
  await page.getByText("✦ look.png").waitFor();
  await page.screenshot({ path: `${ARTIFACTS}workspace-form.png`, fullPage: true });
  await page.getByRole("button", { name: "Запустити обробку (2)" }).click();

  await page.getByRole("heading", { name: "В роботі" }).waitFor();
  expect(api.createdProjects).toEqual([{ name: "Новий канал" }]);
  expect(api.uploads).toEqual([
    [
      { name: "files", value: "", file: { name: "drop.mp4", content: "dropped bytes" } },
      { name: "files", value: "", file: { name: LONG_NAME, content: "picked bytes" } },
      { name: "template_id", value: "podcast" },
      { name: "prompt", value: "Прибери паузи " },
      { name: "output_target", value: "podcast" },
      { name: "project_id", value: "p-new" },
      { name: "thumb_style", value: "темний фон" },
      { name: "style_image", value: "", file: { name: "look.png", content: "png" } },
    ],
  ]);

  // A name far wider than the row wraps instead of pushing the chip, the button or the row out.
  const column = await page.getByRole("heading", { name: "В роботі" }).boundingBox();
  const longRow = await row(LONG_NAME).boundingBox();
  expect(longRow!.x + longRow!.width).toBeLessThanOrEqual(column!.x + column!.width + 0.5);
  const button = await row(LONG_NAME).getByRole("button", { name: "Скасувати" }).boundingBox();
  const chip = await row(LONG_NAME).locator(".status-chip").boundingBox();
  expect(button!.x + button!.width).toBeLessThanOrEqual(longRow!.x + longRow!.width);
  expect(chip!.x + chip!.width).toBeLessThanOrEqual(button!.x);
  await page.screenshot({ path: `${ARTIFACTS}workspace-dashboard.png`, fullPage: true });

  await row("drop.mp4").locator(".meta").click();
  await page.getByText("У черзі на обробку").waitFor();
  expect(await page.locator(".stage-item.done, .stage-item.active").count()).toBe(0);

  await page.clock.runFor(2000);
  await page.getByText("Розпізнаю мову", { exact: true }).waitFor();
  expect(await page.locator(".stage-item.done").count()).toBe(2);
  expect(await page.locator(".stage-item.active").textContent()).toBe("Розпізнаю мову та спікерів");
  await page.screenshot({ path: `${ARTIFACTS}workspace-progress.png`, fullPage: true });

  await page.clock.runFor(2000);
  await page.getByRole("button", { name: "Повторити обробку" }).waitFor();
  expect(await kicker().textContent()).toBe("Помилка");
  expect(await page.locator(".panel p.small").innerText()).toBe("Рендер зупинився\nffmpeg: кадр 1\nкадр 2\nкадр 3\nкадр 4\nкадр 5");
  await page.screenshot({ path: `${ARTIFACTS}workspace-failure.png`, fullPage: true });

  await page.getByRole("button", { name: "Повторити обробку" }).click();
  await expect.poll(() => api.actions).toContain("POST /api/jobs/j1/retry");
  await page.clock.runFor(2000);
  await page.getByText("Рендерю фінальне відео", { exact: true }).first().waitFor();
  expect(await page.locator(".stage-item.active").textContent()).toBe("Рендерю фінальне відео");
  await page.clock.runFor(2000);
  await page.getByText("Production package готовий").waitFor();

  await page.getByRole("link", { name: "← До студії" }).click();
  await row("drop.mp4").getByText("1:02:05 → 1:00:00").waitFor();
  const dialogs: string[] = [];
  page.once("dialog", (dialog) => {
    dialogs.push(dialog.message());
    void dialog.accept();
  });
  await row("drop.mp4").getByRole("button", { name: "Видалити" }).click();
  await row("drop.mp4").waitFor({ state: "detached" });
  expect(dialogs).toEqual(["Видалити обробку разом із файлами?"]);
  expect(api.actions).toEqual(["POST /api/jobs/j1/retry", "DELETE /api/jobs/j1"]);
  expect(page.url()).toBe(`${server.url}/#/`);

  expect(pageErrors).toEqual([]);
});
