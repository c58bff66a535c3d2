import { existsSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { beforeAll, expect, it } from "vitest";
import { signIn } from "../support/engineClient";
import { makeRecording } from "../support/media";
import { useProduct } from "../support/product";
import { registerInUi, saveScreen, watchPageErrors } from "../support/studioUi";

// Long enough that a cancel lands while the engine is still working on it.
const LONG_SECONDS = 180;
const PROCESSING_MS = 150_000;
const CREATOR = { name: "Богдан", email: "bohdan@studio.ua", password: "third-user-pass" };

const product = useProduct();
let page: Page;
let longRecording: string;
const pageErrors: string[] = [];

beforeAll(async () => {
  page = watchPageErrors(await product.browser.context.newPage(), pageErrors);
  longRecording = await makeRecording(join(product.mediaDir, "lecture.mp4"), LONG_SECONDS, true);
});

function row(section: "В роботі" | "Результати", title: string) {
  return page.locator(`h2:has-text('${section}') + .grid .job-row`).filter({ has: page.locator(".name", { hasText: title }) });
}

it(
  "a running job is cancelled, retried and deleted, and a broken file fails with its reason in Ukrainian",
  { timeout: 2 * PROCESSING_MS },
  async () => {
    const { engine, media } = product;
    await page.goto(`${engine.url}/`);
    await registerInUi(page, CREATOR);
    await page.getByRole("link", { name: "+ Нова обробка" }).click();
    await page.locator("#video-upload").setInputFiles([longRecording, media.broken]);
    await page.getByRole("button", { name: "Запустити обробку (2)" }).click();
    await page.getByRole("heading", { name: "В роботі" }).waitFor();

    // Two workers: the broken file fails beside the long recording, its row showing the first line of the reason.
    const failed = row("Результати", "broken");
    await failed.locator(".status-chip.failed", { hasText: "Помилка" }).waitFor({ timeout: PROCESSING_MS });
    expect(await failed.locator(".meta").innerText()).toBe("Не вдалося прочитати файл: він пошкоджений або це не відео чи аудіо");
    expect(await row("В роботі", "lecture").count(), "the same answer still has the long recording at work").toBe(1);

    // The long recording is cancelled once the engine is really working on it.
    const running = row("В роботі", "lecture");
    await running.locator(".status-chip.working").filter({ hasNotText: /^(Завантажено|У черзі)$/ }).waitFor({ timeout: PROCESSING_MS });
    await running.getByRole("button", { name: "Скасувати" }).click();
    const cancelled = row("Результати", "lecture");
    await cancelled.locator(".status-chip.failed", { hasText: "Скасовано" }).waitFor({ timeout: 30_000 });
    expect(new URL(page.url()).hash).toBe("#/");
    const creator = await signIn(engine.url, CREATOR.email, CREATOR.password);
    const jobs = await creator.call<Array<{ id: string; title: string; status: string }>>("GET", "/api/jobs");
    const lecture = jobs.find((job) => job.title === "lecture")!;
    expect(lecture.status).toBe("cancelled");
    await expect.poll(() => engine.log(), { timeout: 30_000 }).toContain(`pipeline: job ${lecture.id} stopped`);
    await saveScreen(page, "product-studio-results");

    // Retried, it runs again from the start and this time completes.
    await cancelled.getByRole("button", { name: "Повторити" }).click();
    await row("В роботі", "lecture").waitFor({ timeout: 30_000 });
    const completed = row("Результати", "lecture");
    await completed.locator(".status-chip.done", { hasText: "Готово" }).waitFor({ timeout: PROCESSING_MS });
    expect(await completed.locator(".meta").innerText()).toMatch(/^3:00 → \d:\d\d$/);

    // Deleting asks first, then the job and its files are gone.
    const asked: string[] = [];
    page.once("dialog", (dialog) => {
      asked.push(dialog.message());
      void dialog.accept();
    });
    await completed.getByRole("button", { name: "Видалити" }).click();
    await completed.waitFor({ state: "detached" });
    expect(asked).toEqual(["Видалити обробку разом із файлами?"]);
    expect((await creator.call<Array<{ id: string }>>("GET", "/api/jobs")).map((job) => job.id)).not.toContain(lecture.id);
    expect(existsSync(join(engine.dataDir, "jobs", lecture.id))).toBe(false);

    // The failed job's page explains the failure and offers a new attempt.
    await failed.click();
    await page.locator(".kicker", { hasText: "Помилка" }).waitFor();
    await page.getByRole("heading", { level: 1, name: "broken" }).waitFor();
    expect(await page.locator(".panel p.small").innerText()).toMatch(/^Не вдалося прочитати файл: він пошкоджений або це не відео чи аудіо/);
    await page.getByRole("button", { name: "Повторити обробку" }).waitFor();
    await page.getByRole("link", { name: "До студії" }).waitFor();
    await saveScreen(page, "product-failure");
    expect(pageErrors).toEqual([]);
  },
);
