import { readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { beforeAll, expect, it } from "vitest";
import type { Job, JobResult, Segment } from "../../ui/core/records";
import { STAGES } from "../../ui/workspace/vocabulary";
import { PAUSES, probeDuration, RECORDING_SECONDS } from "../support/media";
import { useProduct } from "../support/product";
import { registerInUi, saveScreen, watchPageErrors } from "../support/studioUi";

type JobRecord = Job & { prompt: string; project_id: string | number | null; edit_plan: { segments: Segment[] } | null; result: JobResult };

// Generous: two short recordings go through every stage on two shared cores.
const PROCESSING_MS = 150_000;

// One worker: the recording uploaded second waits its turn, so its page shows every stage from the start.
const product = useProduct(1);
let page: Page;
const pageErrors: string[] = [];
// The story continues from one flow into the next: the job finished in the first is edited in the second.
let videoJobId = "";

beforeAll(async () => {
  page = watchPageErrors(await product.browser.context.newPage(), pageErrors);
});

/** The job as the engine holds it, read with the page's own session. */
async function jobRecord(id: string): Promise<JobRecord> {
  const token = await page.evaluate(() => localStorage.getItem("token") ?? "");
  const answer = await fetch(`${product.engine.url}/api/jobs/${id}`, { headers: { Authorization: `Bearer ${token}` } });
  expect(answer.status).toBe(200);
  return (await answer.json()) as JobRecord;
}

/** The address of a download link on the results view, fetched as the browser would save it. */
async function download(name: string): Promise<Response> {
  const href = await page.getByRole("link", { name, exact: true }).getAttribute("href");
  expect(href).toMatch(/^\/api\/media\/[^/]+\/.+\?token=.+/);
  return fetch(`${product.engine.url}${href}`);
}

/** Follows the progress view until the results view shows, noting every stage that was active on the way. */
async function watchStagesUntilResults(): Promise<string[]> {
  const seen: string[] = [];
  const drawn: string[][] = [];
  await expect
    .poll(
      async () => {
        const items = await page.locator(".stage-item").evaluateAll((els) => els.map((el) => [el.className, el.textContent ?? ""]));
        const active = items.findIndex(([className]) => className === "stage-item active");
        if (active >= 0) {
          drawn.push(items.map(([className]) => className));
          if (seen.at(-1) !== items[active][1]) seen.push(items[active][1]);
        }
        return page.getByText("Production package готовий").isVisible();
      },
      { timeout: PROCESSING_MS, interval: 100 },
    )
    .toBe(true);
  // Every stage before the running one is drawn done, every later one plain.
  for (const classes of drawn) {
    const active = classes.indexOf("stage-item active");
    expect(classes).toEqual(classes.map((_, i) => (i < active ? "stage-item done" : i === active ? "stage-item active" : "stage-item")));
  }
  return seen;
}

/** Waits until the player has read the final video's header, and answers its length. */
async function playerDuration(): Promise<number> {
  const player = page.locator("video.player");
  await expect.poll(() => player.evaluate((v: HTMLVideoElement) => v.readyState), { timeout: 20_000 }).toBeGreaterThanOrEqual(1);
  return player.evaluate((v: HTMLVideoElement) => v.duration);
}

/** Plays the final video muted until its clock moves: the browser really decodes it. */
async function playBriefly(): Promise<void> {
  const player = page.locator("video.player");
  await player.evaluate((v: HTMLVideoElement) => {
    v.muted = true;
    return v.play();
  });
  await expect.poll(() => player.evaluate((v: HTMLVideoElement) => v.currentTime), { timeout: 20_000 }).toBeGreaterThan(0.3);
  await player.evaluate((v: HTMLVideoElement) => v.pause());
}

it(
  "the first creator uploads two recordings into a new project and follows one to its finished results",
  { timeout: PROCESSING_MS + 90_000 },
  async () => {
    await page.goto(`${product.engine.url}/`);
    await registerInUi(page, { name: "Олена", email: "olena@studio.ua", password: "first-user-pass" });
    await page.getByRole("navigation").getByRole("link", { name: "Адмін" }).waitFor();
    await page.getByText("Тут з'являться ваші обробки.").waitFor();
    await saveScreen(page, "product-studio-empty");

    // The form: two files, the preselected template, a wish and a project made on the spot.
    await page.getByRole("link", { name: "Почати першу обробку" }).click();
    await page.locator(".template-card.selected").waitFor();
    await page.locator("#video-upload").setInputFiles([product.media.audio, product.media.video]);
    expect(await page.locator(".file-pill").count()).toBe(2);
    const wish = "Прибери всі паузи, субтитри обов'язково";
    await page.getByPlaceholder(/Наприклад: «Прибери всі паузи/).fill(wish);
    await page.getByLabel("Проєкт (пам'ять і стиль)").selectOption("__new__");
    await page.getByPlaceholder("Наприклад: Мій YouTube-канал").fill("Ранкове шоу");
    await saveScreen(page, "product-new-job", true);
    await page.getByRole("button", { name: "Запустити обробку (2)" }).click();

    // Back on the dashboard both jobs are under "В роботі", and the bar of the one being worked on moves.
    await page.getByRole("heading", { name: "В роботі" }).waitFor();
    const working = page.locator("h2:has-text('В роботі') + .grid .job-row");
    await expect.poll(async () => (await working.locator(".name").allTextContents()).sort()).toEqual(["interview", "podcast"]);
    const widths = new Map<string, Set<string>>();
    await expect
      .poll(
        async () => {
          for (const row of await working.all()) {
            const name = await row.locator(".name").innerText().catch(() => "");
            const width = await row.locator(".progress-fill").evaluate((el) => (el as HTMLElement).style.width).catch(() => "");
            if (name && width) widths.set(name, (widths.get(name) ?? new Set()).add(width));
          }
          return Math.max(0, ...[...widths.values()].map((seen) => seen.size));
        },
        { timeout: PROCESSING_MS, interval: 100 },
      )
      .toBeGreaterThanOrEqual(2);
    await saveScreen(page, "product-studio-working");

    // The video waits behind the sound-only recording; its page walks through the stages in order to the results.
    await working.filter({ hasText: "interview" }).click();
    videoJobId = decodeURIComponent(new URL(page.url()).hash.replace("#/job/", ""));
    await page.getByRole("heading", { level: 1, name: "interview" }).waitFor();
    await page.getByText("Обробка триває · можна закрити сторінку").waitFor();
    await page.locator(".stage-item.active").waitFor({ timeout: PROCESSING_MS });
    await saveScreen(page, "product-progress");
    const stages = await watchStagesUntilResults();
    const positions = stages.map((label) => STAGES.findIndex((stage) => stage.label === label));
    expect(positions.every((position) => position >= 0)).toBe(true);
    expect(positions).toEqual([...positions].sort((a, b) => a - b));
    expect(stages.length).toBeGreaterThanOrEqual(1);

    // The record behind the page: the wish and project went with the upload, and every pause was cut.
    const job = await jobRecord(videoJobId);
    expect(job).toMatchObject({ status: "completed", source_filename: "interview.mp4", prompt: wish });
    expect(job.project_id).not.toBeNull();
    const segments = job.edit_plan?.segments ?? [];
    expect(segments).toHaveLength(PAUSES.length);
    segments.forEach((segment, i) => {
      expect(segment.start).toBeGreaterThanOrEqual(PAUSES[i].start - 0.1);
      expect(segment.end).toBeLessThanOrEqual(PAUSES[i].end + 0.1);
      expect(segment.end - segment.start).toBeGreaterThan(1);
    });
    const result = job.result;
    expect(result.original_duration).toBeCloseTo(RECORDING_SECONDS, 0);
    expect(result.final_duration).toBeLessThan(RECORDING_SECONDS - 3);

    // The player holds the final video at its real length, and it plays.
    expect(await playerDuration()).toBeCloseTo(result.final_duration!, 0);
    await playBriefly();

    // The timeline marks each cut where the plan has it; the figures are the record's.
    const marks = page.locator(".tl-track .tl-cut:not(.restored)");
    expect(await marks.count()).toBe(segments.length);
    const titles = await marks.evaluateAll((els) => els.map((el) => el.getAttribute("title")));
    segments.forEach((segment, i) => expect(titles[i]).toMatch(new RegExp(`^${segment.label} · `)));
    const figures = await page.locator(".grid.cols-3.panel .stat .value").allTextContents();
    const counted = Object.values(result.counts ?? {}).reduce((sum, n) => sum + n, 0);
    const clock = (s: number) => `${Math.floor(s / 60)}:${String(Math.floor(s % 60)).padStart(2, "0")}`;
    expect(figures).toEqual([clock(result.final_duration!), `−${Math.round(result.seconds_removed ?? 0)}с`, String(counted)]);
    expect(counted).toBe(segments.length);

    // The downloads answer with the files they name.
    const video = await download("Відео MP4");
    expect(video.headers.get("content-type")).toBe("video/mp4");
    const saved = join(product.mediaDir, "downloaded.mp4");
    await writeFile(saved, Buffer.from(await video.arrayBuffer()));
    expect(await probeDuration(saved)).toBeCloseTo(result.final_duration!, 0);
    const packageFile = await download("Metadata JSON");
    expect(await packageFile.json()).toEqual(job.metadata);
    if (result.has_audio) {
      const sound = await download("Чистий звук");
      const soundFile = join(product.mediaDir, "after.m4a");
      await writeFile(soundFile, Buffer.from(await sound.arrayBuffer()));
      expect(await probeDuration(soundFile)).toBeCloseTo(result.final_duration!, 0);
    }
    if (result.has_captions) {
      expect(await (await download("Субтитри SRT")).text()).toMatch(/^1\r?\n00:00:/);
    }
    expect(await readFile(saved).then((b) => b.subarray(4, 8).toString())).toBe("ftyp");

    // Without a language model the package is a draft, and the page says so.
    expect(job.metadata?.generated_by).toBe("draft");
    await page.getByText("⚠ Це чернетка — LLM не зміг згенерувати повний пакет.").waitFor();
    await page.getByRole("button", { name: "↻ Перегенерувати metadata" }).waitFor();
    await saveScreen(page, "product-results", true);
    expect(pageErrors).toEqual([]);
  },
);

/** Follows a re-render from the progress view back to the results, and answers the record it finished with. */
async function rerenderFinished(): Promise<JobRecord> {
  await page.getByText("Обробка триває · можна закрити сторінку").waitFor({ timeout: 30_000 });
  await page.getByText("Production package готовий").waitFor({ timeout: PROCESSING_MS });
  const job = await jobRecord(videoJobId);
  expect(job.status).toBe("completed");
  return job;
}

it(
  "the creator restores a cut by hand, then asks the AI editor in Ukrainian for another, and each time gets a new render",
  { timeout: 2 * PROCESSING_MS + 60_000 },
  async () => {
    expect(videoJobId, "the first flow leaves a finished job").not.toBe("");
    const before = await jobRecord(videoJobId);
    const [first, second, third] = before.edit_plan!.segments;

    // Tick the middle cut: the button wakes up, the mark stays a cut until the engine has rendered it.
    await page.locator(".player").evaluate((el) => el.setAttribute("data-old-player", ""));
    const middle = page.locator(".segment-row").nth(1);
    await middle.getByTitle("Відновити сегмент").check();
    expect(await page.locator(".tl-cut.restored").count()).toBe(0);
    await page.getByRole("button", { name: "Відновити позначене й перерендерити" }).click();

    const restored = await rerenderFinished();
    const plan = restored.edit_plan!.segments;
    expect(plan.map((s) => [s.id, s.restored === true])).toEqual([[first.id, false], [second.id, true], [third.id, false]]);
    expect(restored.result.final_duration!).toBeCloseTo(before.result.final_duration! + (second.end - second.start), 0);

    // A new player carries the longer final; the timeline draws the mark as restored and the box stays ticked.
    await page.locator("video.player:not([data-old-player])").waitFor();
    expect(await playerDuration()).toBeCloseTo(restored.result.final_duration!, 0);
    await page.getByTitle(`Відновлено: ${second.label}`, { exact: true }).waitFor();
    expect(await middle.getByTitle("Відновити сегмент").isChecked()).toBe(true);
    expect(await page.getByRole("button", { name: "Відновити позначене й перерендерити" }).isDisabled()).toBe(true);

    // The AI editor takes a plain Ukrainian request for the last pause and renders again.
    await page.locator(".player").evaluate((el) => el.setAttribute("data-old-player", ""));
    const clock = `0:${String(Math.round((third.start + third.end) / 2)).padStart(2, "0")}`;
    // The chat lives only while the results show, so chips are noted the moment they are drawn.
    await page.evaluate(() => {
      const seen: string[] = [];
      (window as unknown as { chipsSeen: string[] }).chipsSeen = seen;
      new MutationObserver(() => {
        for (const chip of document.querySelectorAll(".chat-msg.assistant .chat-actions .tag-chip")) {
          if (!seen.includes(chip.textContent ?? "")) seen.push(chip.textContent ?? "");
        }
      }).observe(document.body, { childList: true, subtree: true });
    });
    await page.getByPlaceholder("Що доробити?").fill(`Поверни паузу на ${clock}`);
    await page.getByPlaceholder("Що доробити?").press("Enter");
    await expect
      .poll(() => page.evaluate(() => (window as unknown as { chipsSeen: string[] }).chipsSeen), { timeout: 30_000 })
      .toEqual(["⚙ restore_segments", "⚙ rerender"]);

    const again = await rerenderFinished();
    expect(again.edit_plan!.segments.map((s) => s.restored === true)).toEqual([false, true, true]);
    expect(again.result.final_duration!).toBeCloseTo(restored.result.final_duration! + (third.end - third.start), 0);
    await page.locator("video.player:not([data-old-player])").waitFor();
    expect(await page.locator(".tl-cut.restored").count()).toBe(2);

    // The conversation is kept by the engine and comes back with the new results, the reply with its chips.
    await page.locator(".chat-msg.user", { hasText: `Поверни паузу на ${clock}` }).waitFor();
    const reply = page.locator(".chat-msg.assistant").last();
    expect(await reply.locator(".bubble").innerText()).toContain("Повернув 1 фрагмент");
    expect(await reply.locator(".tag-chip").allTextContents()).toEqual(["⚙ restore_segments", "⚙ rerender"]);
    await saveScreen(page, "product-ai-editor", true);
    expect(pageErrors).toEqual([]);
  },
);
