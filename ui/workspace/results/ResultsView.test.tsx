import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { HashRouter } from "react-router";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Id, Job, JobResult } from "../../core/records";
import { jsonResponse, renderAt, stubFetch } from "../../core/test-utils";
import { fullJob } from "./fixtures";
import { ResultsView, type SoundVersion } from "./ResultsView";

/** Holds the shared page state the way the job page does. */
function Page({ job, playerKey = 0, onResync = () => {} }: { job: Job; playerKey?: number; onResync?: () => void }) {
  const [soundVersion, setSoundVersion] = useState<SoundVersion>("after");
  const [restoredIds, setRestoredIds] = useState<ReadonlySet<Id>>(new Set());
  const [rerendering, setRerendering] = useState(false);
  return (
    <ResultsView
      job={job}
      playerKey={playerKey}
      soundVersion={soundVersion}
      onSoundVersion={setSoundVersion}
      restoredIds={restoredIds}
      onRestoredIds={setRestoredIds}
      rerendering={rerendering}
      onRerendering={setRerendering}
      onResync={onResync}
    />
  );
}

const emptyJob: Job = { id: "j 1", title: "", source_filename: "raw.mov", status: "completed" };

const figures = (container: HTMLElement) =>
  [...container.querySelectorAll(".grid.cols-3 .stat")].map(
    (stat) => `${stat.querySelector(".value")?.textContent} | ${stat.querySelector(".label")?.textContent}`,
  );
const downloads = () =>
  within(screen.getByRole("heading", { name: "Завантажити" }).nextElementSibling as HTMLElement)
    .getAllByRole("link")
    .map((link) => `${link.textContent} ${link.getAttribute("href")} ${link.hasAttribute("download")}`);

describe("ResultsView", () => {
  let agentReply: Record<string, unknown> = { reply: "" };
  beforeEach(() => {
    agentReply = { reply: "" };
    stubFetch((method, path) => {
      if (path.endsWith("/agent")) return jsonResponse(method === "GET" ? [] : agentReply);
      return jsonResponse({ detail: "Не знайдено" }, 404);
    });
    localStorage.setItem("token", "tok");
  });

  it("shows every section of a full job", () => {
    const { container } = renderAt("/job/7", <Page job={fullJob()} />);

    expect(screen.getByText("Production package готовий")).toHaveClass("kicker");
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("Подкаст №12");
    expect(screen.getByRole("link", { name: "← До студії" })).toHaveAttribute("href", "#/");
    expect(screen.getByText("AI-монтажер")).toBeInTheDocument();

    const video = container.querySelector("video.player") as HTMLVideoElement;
    expect(video.getAttribute("src")).toMatch(/^\/api\/media\/7\/final\.mp4\?token=tok&render=[0-9a-z]+$/);
    expect(video).toHaveAttribute("poster", "/api/media/7/thumbs/1.jpg?token=tok");
    expect(video).toHaveAttribute("controls");

    expect(container.querySelector(".timeline")).toBeInTheDocument();
    expect(figures(container)).toEqual(["9:00 | Фінал (було 10:00)", "−13с | Вирізано зайвого", "5 | Монтажних рішень"]);

    expect(screen.getByRole("button", { name: "Після" })).toHaveClass("btn sm primary", { exact: true });
    expect(screen.getByRole("button", { name: "До" })).toHaveClass("btn sm", { exact: true });
    expect(container.querySelector("audio")?.getAttribute("src")).toMatch(/^\/api\/media\/7\/audio\/after\.m4a\?token=tok&render=[0-9a-z]+$/);

    expect(downloads()).toEqual([
      "Відео MP4 /api/media/7/final.mp4?token=tok true",
      "Субтитри SRT /api/media/7/captions.srt?token=tok true",
      "Субтитри VTT /api/media/7/captions.vtt?token=tok true",
      "Чистий звук /api/media/7/audio/after.m4a?token=tok true",
      "Metadata JSON /api/media/7/metadata.json?token=tok true",
    ]);

    const gates = screen.getByRole("heading", { name: "Quality gates" }).nextElementSibling as HTMLElement;
    expect(
      [...gates.querySelectorAll(".check-row")].map(
        (row) => `${row.querySelector(".check-dot")?.className} ${row.textContent}`,
      ),
    ).toEqual(["check-dot ok Гучність-14 LUFS", "check-dot bad Кліпінг3 піки"]);
    expect(within(gates).getByText("3 піки")).toHaveClass("detail");

    expect(screen.getByRole("heading", { name: "Що вирізано" })).toBeInTheDocument();

    const transcript = [...container.querySelectorAll(".transcript-p")];
    expect(transcript.map((p) => [...p.querySelectorAll(".t")].map((t) => t.textContent))).toEqual([
      ["1:01", "Олена"],
      ["1:15"],
    ]);
    expect(transcript[1]).toHaveTextContent("1:15Без спікера.");

    expect(screen.getByText(/^Publishing package · youtube/)).toBeInTheDocument();
  });

  it("shows zero figures and only the sections that exist for a job without result or package", () => {
    const { container } = renderAt("/job/j%201", <Page job={emptyJob} />);

    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("raw.mov");
    expect(container.querySelector("video.player")).not.toHaveAttribute("poster");
    expect(figures(container)).toEqual(["0:00 | Фінал (було 0:00)", "−0с | Вирізано зайвого", "0 | Монтажних рішень"]);
    expect(downloads()).toEqual(["Відео MP4 /api/media/j%201/final.mp4?token=tok true"]);
    for (const absent of ["Quality gates", "Що вирізано", "Транскрипт"]) {
      expect(screen.queryByRole("heading", { name: absent })).not.toBeInTheDocument();
    }
    expect(container.querySelector("audio")).toBeNull();
    expect(container.querySelector(".timeline")).toBeNull();
    expect(screen.getByText("Publishing package недоступний для цього job.")).toBeInTheDocument();
  });

  it.each<{ result: JobResult; removed: string; decisions: string }>([
    { result: { seconds_removed: 12.5, counts: { pause: 3, filler: 2 } }, removed: "−13с", decisions: "5" },
    { result: { seconds_removed: 12.4, counts: { event: 1, mixed: 4, pause: null } }, removed: "−12с", decisions: "5" },
    { result: { seconds_removed: 0.5, counts: {} }, removed: "−1с", decisions: "0" },
  ])("rounds $result.seconds_removed s removed and sums the counts", ({ result, removed, decisions }) => {
    const { container } = renderAt("/job/7", <Page job={{ ...emptyJob, result }} />);
    expect(figures(container).slice(1)).toEqual([`${removed} | Вирізано зайвого`, `${decisions} | Монтажних рішень`]);
  });

  it("leaves out an empty transcript and a poster for an empty frame list", () => {
    const job = { ...emptyJob, result: { thumbnails: [] }, transcript_final: { paragraphs: [] } };
    const { container } = renderAt("/job/7", <Page job={job} />);
    expect(container.querySelector("video.player")).not.toHaveAttribute("poster");
    expect(screen.queryByRole("heading", { name: "Транскрипт" })).not.toBeInTheDocument();
  });

  it("restarts the sound with a new element at every switch", async () => {
    const user = userEvent.setup();
    const { container } = renderAt("/job/7", <Page job={fullJob()} />);
    const after = container.querySelector("audio");

    await user.click(screen.getByRole("button", { name: "До" }));
    const before = container.querySelector("audio");
    expect(before?.getAttribute("src")).toMatch(/^\/api\/media\/7\/audio\/before\.m4a\?token=tok&render=/);
    expect(before).not.toBe(after);
    expect(screen.getByRole("button", { name: "До" })).toHaveClass("primary");

    await user.click(screen.getByRole("button", { name: "Після" }));
    expect(container.querySelector("audio")?.getAttribute("src")).toMatch(/^\/api\/media\/7\/audio\/after\.m4a\?token=tok&render=/);
    expect(container.querySelector("audio")).not.toBe(before);
  });

  it("recreates the player when its key changes and only then", () => {
    const job = fullJob();
    const { container, rerender } = render(
      <HashRouter>
        <Page job={job} playerKey={0} />
      </HashRouter>,
    );
    const first = container.querySelector("video");
    rerender(
      <HashRouter>
        <Page job={{ ...job, title: "Нова назва" }} playerKey={0} />
      </HashRouter>,
    );
    expect(container.querySelector("video")).toBe(first);
    rerender(
      <HashRouter>
        <Page job={job} playerKey={1} />
      </HashRouter>,
    );
    expect(container.querySelector("video")).not.toBe(first);
  });

  it("gives the video and the sound new addresses for a new result only, since browsers reuse media by address", () => {
    const job = fullJob();
    const sources = (container: HTMLElement) =>
      [container.querySelector("video")?.getAttribute("src"), container.querySelector("audio")?.getAttribute("src")];
    const { container, rerender } = render(
      <HashRouter>
        <Page job={job} />
      </HashRouter>,
    );
    const first = sources(container);
    rerender(
      <HashRouter>
        <Page job={{ ...job, title: "Нова назва", result: { ...job.result } }} />
      </HashRouter>,
    );
    expect(sources(container)).toEqual(first);
    rerender(
      <HashRouter>
        <Page job={{ ...job, result: { ...job.result, final_duration: (job.result?.final_duration ?? 0) + 2 } }} playerKey={1} />
      </HashRouter>,
    );
    const second = sources(container);
    expect(second[0]).not.toBe(first[0]);
    expect(second[1]).not.toBe(first[1]);
  });

  it("draws the timeline and cut list from removed segments when there is no plan, ticks leaving marks alone", async () => {
    const user = userEvent.setup();
    const job: Job = {
      ...emptyJob,
      result: { original_duration: 600, final_duration: 590, removed_segments: [{ id: 1, start: 60, end: 70, label: "Пауза" }] },
    };
    renderAt("/job/7", <Page job={job} />);

    await user.click(screen.getByRole("checkbox", { name: "Відновити сегмент" }));

    expect(screen.getByRole("checkbox", { name: "Відновити сегмент" })).toBeChecked();
    expect(screen.getByTitle("Пауза · 1:00–1:10 (−10.0с)")).toHaveClass("tl-cut", { exact: true });
    expect(screen.getByRole("button", { name: "Відновити позначене й перерендерити" })).toBeDisabled();
  });

  it("re-syncs the page when the AI editor applied an action", async () => {
    agentReply = { reply: "Повернув", applied: ["restore_segments"] };
    const onResync = vi.fn();
    const user = userEvent.setup();
    renderAt("/job/7", <Page job={fullJob()} onResync={onResync} />);

    await user.type(screen.getByPlaceholderText("Що доробити?"), "Поверни паузу{Enter}");

    await vi.waitFor(() => expect(onResync).toHaveBeenCalledTimes(1));
  });
});
