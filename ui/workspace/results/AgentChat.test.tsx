import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { AgentMessage, AgentReply } from "../../core/records";
import { jsonResponse, stubFetch } from "../../core/test-utils";
import { AgentChat } from "./AgentChat";

const HINT = /^Наприклад: «Поверни паузу на 25-й секунді»/;

const HISTORY: AgentMessage[] = [
  { id: 1, role: "user", content: "Поверни паузу", created_at: "2026-12-01T10:00:00Z" },
  { id: 2, role: "assistant", content: "Повернув", actions: [{ type: "restore_segments" }], created_at: "" },
];

/** The server side of the chat: history per job, and one answer (or a pending one) per send. */
function chatServer(opts: { history?: AgentMessage[] | null; answer?: () => Promise<Response> }) {
  return stubFetch((method) => {
    if (method === "GET") {
      return opts.history ? jsonResponse(opts.history) : jsonResponse({ detail: "Немає доступу" }, 404);
    }
    return opts.answer ? opts.answer() : jsonResponse({ reply: "" });
  });
}

const input = () => screen.getByPlaceholderText("Що доробити?");
const sendButton = () => screen.getByRole("button");
const rows = (container: HTMLElement) =>
  [...container.querySelectorAll(".chat-msg")].map((row) => `${row.className}: ${row.textContent}`);

describe("AgentChat history", () => {
  it("loads the job's history on mount and again for another job", async () => {
    const fetchMock = chatServer({ history: HISTORY });
    const { container, rerender } = render(<AgentChat jobId={7} onActionApplied={vi.fn()} />);

    await vi.waitFor(() =>
      expect(rows(container)).toEqual(["chat-msg user: Поверни паузу", "chat-msg assistant: Повернув⚙ restore_segments"]),
    );
    expect(screen.getByText("⚙ restore_segments")).toHaveClass("tag-chip");
    expect(screen.queryByText(HINT)).not.toBeInTheDocument();
    expect(fetchMock).toHaveBeenCalledWith("/api/jobs/7/agent", expect.objectContaining({ method: "GET" }));

    rerender(<AgentChat jobId={8} onActionApplied={vi.fn()} />);
    await vi.waitFor(() =>
      expect(fetchMock).toHaveBeenCalledWith("/api/jobs/8/agent", expect.objectContaining({ method: "GET" })),
    );
  });

  it("keeps the example hint when the history cannot be loaded", async () => {
    const fetchMock = chatServer({ history: null });
    render(<AgentChat jobId={7} onActionApplied={vi.fn()} />);
    await vi.waitFor(() => expect(fetchMock).toHaveBeenCalled());
    expect(screen.getByText(HINT)).toBeInTheDocument();
    expect(screen.queryByText("Немає доступу")).not.toBeInTheDocument();
  });
});

describe("AgentChat sending", () => {
  afterEach(() => {
    delete (Element.prototype as Partial<Element>).scrollIntoView;
  });

  it("shows the user's message at once, waits busy, then the answer scrolled into view", async () => {
    const scrolled = vi.fn();
    Element.prototype.scrollIntoView = scrolled;
    let answer!: (r: Response) => void;
    const fetchMock = chatServer({ history: [], answer: () => new Promise((resolve) => (answer = resolve)) });
    const user = userEvent.setup();
    const { container } = render(<AgentChat jobId={7} onActionApplied={vi.fn()} />);
    await vi.waitFor(() => expect(fetchMock).toHaveBeenCalledTimes(1));

    await user.type(input(), "  Зроби монтаж делікатнішим  {Enter}");

    expect(rows(container)).toEqual(["chat-msg user: Зроби монтаж делікатнішим"]);
    expect(input()).toHaveValue("");
    expect(input()).toBeDisabled();
    expect(sendButton()).toHaveTextContent("…");
    expect(sendButton()).toBeDisabled();
    const [path, init] = fetchMock.mock.calls[1];
    expect(path).toBe("/api/jobs/7/agent");
    expect(init?.method).toBe("POST");
    expect(JSON.parse(String(init?.body))).toEqual({ message: "Зроби монтаж делікатнішим" });

    const scrollsBefore = scrolled.mock.calls.length;
    answer(jsonResponse({ reply: "Зробив" } satisfies AgentReply));
    await vi.waitFor(() => expect(rows(container)).toHaveLength(2));
    expect(rows(container)[1]).toBe("chat-msg assistant: Зробив");
    expect(sendButton()).toHaveTextContent("→");
    expect(scrolled.mock.calls.length).toBeGreaterThan(scrollsBefore);
    expect(scrolled.mock.contexts.at(-1)).toBe(container.querySelector(".chat-scroll")?.lastElementChild);
    expect(scrolled).toHaveBeenLastCalledWith({ behavior: "smooth" });
    expect(fetchMock).toHaveBeenCalledTimes(2);
  });

  it.each([
    { name: "two applied actions", applied: ["restore_segments", "rerender"], chips: 2, calls: 1 },
    { name: "an empty applied list", applied: [], chips: 0, calls: 0 },
    { name: "no applied list", applied: undefined, chips: 0, calls: 0 },
  ])("an answer with $name shows $chips chips and reports $calls time(s)", async ({ applied, chips, calls }) => {
    chatServer({ history: [], answer: async () => jsonResponse({ reply: "Готово", applied }) });
    const onActionApplied = vi.fn();
    const user = userEvent.setup();
    const { container } = render(<AgentChat jobId={7} onActionApplied={onActionApplied} />);

    await user.type(input(), "Поверни паузу");
    await user.click(sendButton());

    await vi.waitFor(() => expect(screen.getByText("Готово")).toBeInTheDocument());
    expect(container.querySelectorAll(".chat-actions .tag-chip")).toHaveLength(chips);
    expect(container.querySelectorAll(".chat-actions")).toHaveLength(chips ? 1 : 0);
    expect(onActionApplied).toHaveBeenCalledTimes(calls);
  });

  it("keeps the user's message without an answer and shows the failure, cleared by the next send", async () => {
    let fail = true;
    chatServer({
      history: [],
      answer: async () => (fail ? jsonResponse({ detail: "Агент недоступний" }, 503) : jsonResponse({ reply: "Є" })),
    });
    const user = userEvent.setup();
    const { container } = render(<AgentChat jobId={7} onActionApplied={vi.fn()} />);

    await user.type(input(), "Перепиши title{Enter}");

    const error = await screen.findByText("Агент недоступний");
    expect(error).toHaveClass("small");
    expect(error).toHaveStyle({ color: "var(--danger)" });
    expect(rows(container)).toEqual(["chat-msg user: Перепиши title"]);
    expect(input()).toHaveValue("");
    expect(input()).toBeEnabled();

    fail = false;
    await user.type(input(), "Ще раз{Enter}");
    await vi.waitFor(() => expect(screen.getByText("Є")).toBeInTheDocument());
    expect(screen.queryByText("Агент недоступний")).not.toBeInTheDocument();
  });

  it("sends nothing for an input of spaces", async () => {
    const fetchMock = chatServer({ history: [] });
    const user = userEvent.setup();
    render(<AgentChat jobId={7} onActionApplied={vi.fn()} />);
    await vi.waitFor(() => expect(fetchMock).toHaveBeenCalledTimes(1));

    await user.type(input(), "   {Enter}");

    expect(sendButton()).toBeDisabled();
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(screen.getByText(HINT)).toBeInTheDocument();
  });
});
