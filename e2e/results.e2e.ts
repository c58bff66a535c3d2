import type { Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { CHAPTERS_TEXT, resultsApi } from "./resultsApi";
import { openWithFakeApi, type FakeApiPage } from "./support/fakeApiPage";
import { ARTIFACTS } from "./support/paths";
import type { RunningServer } from "./support/server";

const TOKEN = "tok/en+1";
const api = resultsApi(TOKEN);
let opened: FakeApiPage;
let server: RunningServer;
let page: Page;
let pageErrors: string[];

beforeAll(async () => {
  opened = await openWithFakeApi(api.handler, TOKEN);
  ({ server, page, pageErrors } = opened);
  await opened.browser.context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: server.url });
});

afterAll(() => opened?.close());

/** Left edge and width of an element as fractions of the timeline track that holds it. */
function placeOnTrack(title: string) {
  return page.getByTitle(title, { exact: true }).evaluate((mark) => {
    const track = mark.closest(".tl-track")!.getBoundingClientRect();
    const box = mark.getBoundingClientRect();
    return { left: (box.left - track.left) / track.width, width: box.width / track.width };
  });
}

it("a finished job shows its results, copies, talks to the AI editor and renders again with a restored cut", async () => {
  await page.goto(`${server.url}/#/job/7`);
  await page.getByText("Production package готовий").waitFor();

  // The chat spans the page above the two top-aligned columns.
  const layout = await page.evaluate(() => {
    const chat = document.querySelector(".agent-chat")!.getBoundingClientRect();
    const grid = document.querySelector(".grid.cols-2")!;
    const [left, right] = [...grid.children].map((c) => c.getBoundingClientRect());
    return { chatAbove: chat.bottom <= left.top, sameWidth: Math.abs(chat.width - grid.getBoundingClientRect().width) < 1, tops: left.top === right.top, sideBySide: left.right <= right.left };
  });
  expect(layout).toEqual({ chatAbove: true, sameWidth: true, tops: true, sideBySide: true });

  // Marks drawn to scale, a tiny cut kept visible, and a restored mark lying over the cut beneath it.
  const long = await placeOnTrack("Довга пауза · 1:00–1:30 (−30.0с)");
  expect(long.left).toBeCloseTo(0.1, 2);
  expect(long.width).toBeCloseTo(0.05, 2);
  expect((await placeOnTrack("Клац · 5:00–5:00 (−0.1с)")).width).toBeCloseTo(0.005, 3);
  const onTop = await page.evaluate(() => {
    // Hit-testing needs the track on screen; the player above it grows once its video has loaded.
    document.querySelector(".tl-track")!.scrollIntoView({ block: "center" });
    const track = document.querySelector(".tl-track")!.getBoundingClientRect();
    const x = track.left + (410 / 600) * track.width;
    return document.elementFromPoint(x, track.top + track.height / 2)?.getAttribute("title");
  });
  expect(onTop).toBe("Відновлено: Жарт");
  const finalBar = await page.locator(".tl-final").evaluate((bar) => bar.getBoundingClientRect().width / bar.parentElement!.getBoundingClientRect().width);
  expect(finalBar).toBeCloseTo(0.9, 2);

  // The poster and the frame load through addresses that carry the token.
  const frame = page.getByRole("img", { name: "Кадр 1" });
  await expect.poll(() => frame.evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth)).toBe(1);
  expect(await page.locator("video.player").getAttribute("poster")).toBe("/api/media/7/thumbs/1.png?token=tok%2Fen%2B1");

  // The history scrolls to its newest message.
  await page.getByText("Повідомлення 12").waitFor();
  await expect
    .poll(() => page.locator(".chat-scroll").evaluate((el) => Math.ceil(el.scrollTop + el.clientHeight) >= el.scrollHeight - 1))
    .toBe(true);

  // Copying the chapters puts the three lines on the real clipboard.
  const chapters = page.locator(".copy-block", { hasText: "Вступ" });
  await chapters.getByRole("button", { name: "Копіювати" }).click();
  await chapters.getByRole("button", { name: "Скопійовано" }).waitFor();
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(CHAPTERS_TEXT);
  await chapters.getByRole("button", { name: "Копіювати" }).waitFor();
  await page.screenshot({ path: `${ARTIFACTS}results.png`, fullPage: true });

  // The AI editor restores a cut; the page re-reads the plan and ticks it.
  const row = (label: string) => page.locator(".segment-row", { hasText: label }).getByRole("checkbox");
  expect(await row("Довга пауза").isChecked()).toBe(false);
  await page.getByPlaceholder("Що доробити?").fill("Поверни довгу паузу");
  await page.getByPlaceholder("Що доробити?").press("Enter");
  await page.getByText("⚙ restore_segments").waitFor();
  await expect.poll(() => row("Довга пауза").isChecked()).toBe(true);
  const rerender = page.getByRole("button", { name: "Відновити позначене й перерендерити" });
  expect(await rerender.isDisabled()).toBe(true);

  // Ticking one more cut and rendering again: the job runs, completes, and draws the cut as restored.
  await row("Клац").check();
  await rerender.click();
  await page.getByText("Обробка триває · можна закрити сторінку").waitFor();
  await page.getByText("Production package готовий").waitFor();
  expect(api.rerenderBodies).toHaveLength(1);
  expect(((api.rerenderBodies[0] as { restored_segment_ids: string[] }).restored_segment_ids).toSorted()).toEqual(["s1", "s2", "s3"]);
  await page.getByTitle("Відновлено: Клац", { exact: true }).waitFor();
  expect(await row("Клац").isChecked()).toBe(true);
  expect(await page.getByRole("button", { name: "Відновити позначене й перерендерити" }).isDisabled()).toBe(true);

  expect(pageErrors).toEqual([]);
});
