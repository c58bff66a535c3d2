import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import type { Job, PublishingPackage } from "../../core/records";
import { jsonResponse, stubFetch } from "../../core/test-utils";
import { barePackage, fullJob, fullPackage } from "./fixtures";
import { PublishingPanel } from "./PublishingPanel";

function jobWith(metadata: PublishingPackage | null, result: Job["result"] = {}): Job {
  return { ...fullJob(), metadata, result };
}

/** The texts of the copy blocks, without their buttons. */
function copyTexts(container: HTMLElement): string[] {
  return [...container.querySelectorAll(".copy-block")].map((block) =>
    [...block.childNodes]
      .filter((node) => node.nodeType === Node.TEXT_NODE)
      .map((node) => node.textContent)
      .join(""),
  );
}

describe("PublishingPanel", () => {
  it("shows only the note when the job has no package", () => {
    const { container } = render(<PublishingPanel job={jobWith(null)} />);
    expect(screen.getByText("Publishing package недоступний для цього job.")).toHaveClass("muted small");
    expect(container.querySelectorAll(".panel")).toHaveLength(1);
  });

  it("shows every section of a full package", () => {
    localStorage.setItem("token", "t k");
    const { container } = render(<PublishingPanel job={fullJob()} />);

    expect(container.querySelector(".kicker")).toHaveTextContent(/^Publishing package · youtube · claude-sonnet$/);
    expect(copyTexts(container)).toEqual([
      "Як я змонтував подкаст за годину",
      "Монтаж без болю",
      "Подкаст за годину",
      "Рядок один\nРядок два",
      "0:00 Вступ\n1:15 Звук\n1:02:05 Фінал",
      "Пишіть питання в коментарях",
    ]);
    expect(screen.getByText("Варіанти:")).toBeInTheDocument();
    expect(screen.getByText("Pinned comment:")).toBeInTheDocument();
    expect([...container.querySelectorAll(".tag-chip")].map((c) => c.textContent)).toEqual(["подкаст", "монтаж", "#подкаст"]);
    expect(screen.getByText("#подкаст")).toHaveStyle({ color: "var(--accent)" });

    const cover = screen.getByRole("img", { name: "AI-обкладинка 1" });
    expect(cover).toHaveAttribute("src", "/api/media/7/covers/ai1.png?token=t%20k");
    expect(cover.closest("a")).toHaveAttribute("href", "/api/media/7/covers/ai1.png?token=t%20k");
    expect(cover.closest("a")).toHaveAttribute("download");
    expect(screen.getByRole("img", { name: "Кадр 2" })).toHaveAttribute("src", "/api/media/7/thumbs/2.jpg?token=t%20k");
    expect(screen.getByText("Крупний план мікрофона")).toBeInTheDocument();

    expect(screen.getByText("82")).toHaveClass("value");
    expect(screen.getByText("низький")).toHaveClass("value");
    expect(screen.getByText("Додайте таймкоди")).toBeInTheDocument();
    expect(screen.getByText("Музика третьої сторони")).toBeInTheDocument();

    const checklist = screen.getByText("Publishing checklist:").parentElement as HTMLElement;
    expect([...checklist.querySelectorAll(".check-dot")].map((d) => d.className)).toEqual(["check-dot ok", "check-dot bad"]);
    expect(within(checklist).getByText("Немає обкладинки")).toBeInTheDocument();
    expect(screen.getByText("Момент з жартом")).toBeInTheDocument();
    expect(screen.queryByText(/Це чернетка/)).not.toBeInTheDocument();
  });

  it("leaves out every optional section of a bare package", () => {
    const { container } = render(<PublishingPanel job={jobWith(barePackage())} />);

    expect(container.querySelector(".kicker")).toHaveTextContent(/^Publishing package · youtube$/);
    expect(copyTexts(container)).toEqual(["Назва", ""]);
    for (const caption of ["Варіанти:", "Chapters:", "Tags:", "Pinned comment:", "Обкладинки:", "Growth-нотатки:", "Policy-ризики:", "Publishing checklist:", "Ідеї для Shorts / Reels:"]) {
      expect(screen.queryByText(caption)).not.toBeInTheDocument();
    }
    expect(container.querySelectorAll(".tag-chip")).toHaveLength(0);
    expect(screen.getByText("Recommendation fit")).toBeInTheDocument();
    expect(container.querySelectorAll(".hr")).toHaveLength(0);
  });

  it("shows the covers panel with frames only", () => {
    render(<PublishingPanel job={jobWith(barePackage(), { thumbnails: ["f.jpg"] })} />);
    expect(screen.getByText("Обкладинки:")).toBeInTheDocument();
    expect(screen.getByText("Кадри з відео:")).toBeInTheDocument();
    expect(screen.getByRole("img", { name: "Кадр 1" })).toBeInTheDocument();
    expect(screen.queryByText(/Згенеровані AI/)).not.toBeInTheDocument();
  });
});

describe("PublishingPanel draft warning", () => {
  const longLine = "з".repeat(200);
  it.each([
    {
      name: "a several-line error shows its first line cut to 160 characters",
      llm_error: `${longLine}\nдругий рядок`,
      reason: "з".repeat(160),
    },
    { name: "a short error shows whole", llm_error: "401 Unauthorized\r\ntrace", reason: "401 Unauthorized" },
    { name: "no error shows the administrator hint", llm_error: undefined, reason: null },
    { name: "an empty error shows the administrator hint", llm_error: "", reason: null },
  ])("$name", ({ llm_error, reason }) => {
    const { container } = render(
      <PublishingPanel job={jobWith({ ...fullPackage(), generated_by: "draft", llm_error })} />,
    );
    const warning = screen.getByText(/Це чернетка/);
    expect(warning).toHaveTextContent(/^⚠ Це чернетка — LLM не зміг згенерувати повний пакет\./);
    if (reason === null) {
      expect(warning).toHaveTextContent(
        /пакет\. Адміністратор ще не підключив LLM-провайдера \(Адмін → Підключення\)\.$/,
      );
      expect(warning.querySelector("span")).toBeNull();
    } else {
      expect(warning.textContent).toBe(`⚠ Це чернетка — LLM не зміг згенерувати повний пакет. Причина: ${reason}`);
      expect(warning.querySelector("span")).toHaveStyle({ color: "var(--danger)" });
    }
    expect(container.querySelector(".kicker")).toHaveTextContent(/^Publishing package · youtube$/);
  });

  it("asks for a new package and stays put when that fails", async () => {
    const user = userEvent.setup();
    const fetchMock = stubFetch(() => jsonResponse({ detail: "LLM недоступний" }, 503));
    render(<PublishingPanel job={jobWith({ ...fullPackage(), generated_by: "draft" })} />);

    await user.click(screen.getByRole("button", { name: "↻ Перегенерувати metadata" }));

    await vi.waitFor(() => expect(fetchMock).toHaveBeenCalledTimes(1));
    expect(fetchMock.mock.calls[0][0]).toBe("/api/jobs/7/regenerate_metadata");
    expect(fetchMock.mock.calls[0][1]?.method).toBe("POST");
    expect(screen.getByRole("button", { name: "↻ Перегенерувати metadata" })).toBeEnabled();
    expect(screen.queryByText("LLM недоступний")).not.toBeInTheDocument();
  });
});
