import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { renderToString } from "react-dom/server";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { AdminUser, Settings } from "../core/records";
import { jsonResponse, renderAt, stubFetch } from "../core/test-utils";
import { AdminPage } from "./AdminPage";
import { drain, settle } from "./eventLoopTurns";

type Answer = Response | Promise<Response>;
type Route = (body: unknown) => Answer;

const NOT_CONNECTED = { connected: false, email: "" };
const CONNECTED = { connected: true, email: "owner@chatgpt.example" };

function user(fields: Partial<AdminUser> & Pick<AdminUser, "id">): AdminUser {
  return { email: `u${fields.id}@example.com`, name: "Іван", jobs_count: 3, minutes_used: 45, minutes_limit: 90, role: "user", ...fields };
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

/** A loopback-free fake of the admin API: routes keyed "METHOD path", the three loads answered by default. */
function serve(routes: Record<string, Route> = {}) {
  const all: Record<string, Route> = {
    "GET /api/admin/settings": () => jsonResponse({}),
    "GET /api/admin/users": () => jsonResponse([]),
    "GET /api/admin/codex/status": () => jsonResponse(NOT_CONNECTED),
    ...routes,
  };
  const fetchMock = stubFetch((method, path, init) => {
    const route = all[`${method} ${path}`];
    if (!route) throw new Error(`unexpected ${method} ${path}`);
    return route(init.body === undefined ? undefined : JSON.parse(String(init.body)));
  });
  const requests = () => fetchMock.mock.calls.map(([url, init]) => `${init?.method ?? "GET"} ${url}`);
  const bodiesOf = (request: string) =>
    fetchMock.mock.calls
      .filter(([url, init]) => `${init?.method} ${url}` === request)
      .map(([, init]) => JSON.parse(String(init?.body)));
  return { fetchMock, requests, bodiesOf };
}

/** Answers handed out one at a time, for routes asked more than once. */
function inTurn(...answers: (() => Answer)[]): Route {
  let next = 0;
  return () => answers[Math.min(next++, answers.length - 1)]();
}

function showPage() {
  return renderAt("/admin", <AdminPage />);
}

const LOADS = ["GET /api/admin/settings", "GET /api/admin/users", "GET /api/admin/codex/status"];

afterEach(() => {
  vi.useRealTimers();
});

describe("loading", () => {
  it("shows the loading text only before mounting, then the defaults until each answer replaces its own part", async () => {
    expect(renderToString(<AdminPage />)).toContain("Завантаження…");

    const settings = deferred<Response>();
    const users = deferred<Response>();
    const codex = deferred<Response>();
    const { requests } = serve({
      "GET /api/admin/settings": () => settings.promise,
      "GET /api/admin/users": () => users.promise,
      "GET /api/admin/codex/status": () => codex.promise,
    });
    const { container } = showPage();

    expect(requests()).toEqual(LOADS);
    expect(screen.queryByText("Завантаження…")).not.toBeInTheDocument();
    expect(screen.getByLabelText("LLM-провайдер")).toHaveDisplayValue("Auto (Codex → Claude → OpenAI)");
    expect(screen.getByLabelText("Audio Isolation (ElevenLabs)")).toHaveDisplayValue("Увімкнено");
    expect(screen.getByLabelText("AI-обкладинки (GPT-Image-2)")).toHaveDisplayValue("Увімкнено");
    for (const label of ["ElevenLabs API key · транскрипція, спікери, audio isolation", "Anthropic model", "Image model"])
      expect(screen.getByLabelText(label)).toHaveValue("");
    expect(screen.getByRole("button", { name: "Підключити ChatGPT" })).toBeInTheDocument();
    const usersPanel = container.querySelectorAll(".panel")[2];
    expect(usersPanel).toBeEmptyDOMElement();

    users.resolve(jsonResponse([user({ id: 7, email: "ivan@example.com" })]));
    expect(await within(usersPanel as HTMLElement).findByText("ivan@example.com")).toBeInTheDocument();
    expect(screen.getByLabelText("LLM-провайдер")).toHaveDisplayValue("Auto (Codex → Claude → OpenAI)");

    codex.resolve(jsonResponse(CONNECTED));
    expect(await screen.findByText("owner@chatgpt.example")).toBeInTheDocument();

    settings.resolve(jsonResponse({ llm_provider: "anthropic", generate_ai_thumbnails: "false", anthropic_model: "claude-x" }));
    await waitFor(() => expect(screen.getByLabelText("LLM-провайдер")).toHaveDisplayValue("Тільки Anthropic"));
    expect(screen.getByLabelText("AI-обкладинки (GPT-Image-2)")).toHaveDisplayValue("Вимкнено");
    expect(screen.getByLabelText("Audio Isolation (ElevenLabs)")).toHaveDisplayValue("Увімкнено");
    expect(screen.getByLabelText("Anthropic model")).toHaveValue("claude-x");
  });

  it("keeps its defaults when every load fails", async () => {
    const failure = () => jsonResponse({ detail: "Збій" }, 500);
    const { requests } = serve({
      "GET /api/admin/settings": failure,
      "GET /api/admin/users": failure,
      "GET /api/admin/codex/status": failure,
    });
    showPage();
    await waitFor(() => expect(requests()).toHaveLength(3));
    await drain();

    expect(screen.getByLabelText("LLM-провайдер")).toHaveDisplayValue("Auto (Codex → Claude → OpenAI)");
    expect(screen.getByRole("button", { name: "Підключити ChatGPT" })).toBeInTheDocument();
    expect(screen.queryByText("Збій")).not.toBeInTheDocument();
  });
});

describe("provider keys and models", () => {
  it.each<{ case: string; stored: Settings; edits: [string, string][]; sent: Settings }>([
    { case: "absent keys stay unsent although their defaults show", stored: {}, edits: [], sent: {} },
    {
      case: "only text values go back, unknown text keys included",
      stored: { llm_provider: "openai", openai_api_key: "sk-old", region: "eu", max_workers: 4, beta: true, gone: null, nested: { a: 1 } },
      edits: [],
      sent: { llm_provider: "openai", openai_api_key: "sk-old", region: "eu" },
    },
    {
      case: "a changed control is sent as text, even over a number or flag",
      stored: { use_audio_isolation: true, image_model: 5 },
      edits: [
        ["Audio Isolation (ElevenLabs)", "false"],
        ["Image model", "img-2"],
        ["Anthropic model", "claude-x"],
        ["OpenAI API key · GPT-Image-2 обкладинки + LLM fallback", "sk-new"],
        ["LLM-провайдер", "off"],
      ],
      sent: { use_audio_isolation: "false", image_model: "img-2", anthropic_model: "claude-x", openai_api_key: "sk-new", llm_provider: "off" },
    },
  ])("$case", async ({ stored, edits, sent }) => {
    const { bodiesOf, requests } = serve({
      "GET /api/admin/settings": () => jsonResponse(stored),
      "PUT /api/admin/settings": () => jsonResponse({ ok: true }),
    });
    showPage();
    await waitFor(() => expect(requests()).toHaveLength(3));
    await drain();
    for (const [label, value] of edits) fireEvent.change(screen.getByLabelText(label), { target: { value } });

    fireEvent.click(screen.getByRole("button", { name: "Зберегти" }));

    expect(await screen.findByText("Збережено ✓")).toBeInTheDocument();
    expect(bodiesOf("PUT /api/admin/settings")).toEqual([sent]);
    expect(requests().slice(4)).toEqual(LOADS);
  });

  it("shows the masked key fields with their placeholders", async () => {
    serve();
    showPage();
    const keys = [
      ["ElevenLabs API key · транскрипція, спікери, audio isolation", "sk_…"],
      ["OpenAI API key · GPT-Image-2 обкладинки + LLM fallback", "sk-…"],
      ["Anthropic API key · LLM fallback", "sk-ant-…"],
    ];
    for (const [label, placeholder] of keys) {
      const input = screen.getByLabelText(label);
      expect(input).toHaveAttribute("type", "password");
      expect(input).toHaveAttribute("autocomplete", "off");
      expect(input).toHaveAttribute("placeholder", placeholder);
    }
  });

  it("keeps the edits, shows nothing and reloads nothing when saving fails", async () => {
    const { requests } = serve({ "PUT /api/admin/settings": () => jsonResponse({ detail: "Немає прав" }, 403) });
    showPage();
    await waitFor(() => expect(requests()).toHaveLength(3));
    await drain();
    fireEvent.change(screen.getByLabelText("OpenAI model"), { target: { value: "gpt-x" } });

    fireEvent.click(screen.getByRole("button", { name: "Зберегти" }));
    await waitFor(() => expect(requests()).toContain("PUT /api/admin/settings"));
    await drain();

    expect(screen.queryByText("Збережено ✓")).not.toBeInTheDocument();
    expect(screen.queryByText("Немає прав")).not.toBeInTheDocument();
    expect(screen.getByLabelText("OpenAI model")).toHaveValue("gpt-x");
    expect(requests()).toEqual([...LOADS, "PUT /api/admin/settings"]);
  });

  it("shows the saved text for 1800 ms, and the first of two timers clears it", async () => {
    const { requests } = serve({ "PUT /api/admin/settings": () => jsonResponse({ ok: true }) });
    showPage();
    await waitFor(() => expect(requests()).toHaveLength(3));
    // Only the page's own timer is faked; the library's async helpers wait on timers too, so they are not used below.
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const save = screen.getByRole("button", { name: "Зберегти" });
    const saved = () => screen.queryByText("Збережено ✓") !== null;
    const settingsLoads = () => requests().filter((r) => r === "GET /api/admin/settings").length;

    fireEvent.click(save);
    await settle(saved);
    act(() => vi.advanceTimersByTime(1799));
    expect(saved()).toBe(true);
    act(() => vi.advanceTimersByTime(1));
    expect(saved()).toBe(false);

    fireEvent.click(save);
    await settle(saved);
    act(() => vi.advanceTimersByTime(1000));
    fireEvent.click(save);
    await settle(() => settingsLoads() === 4);
    act(() => vi.advanceTimersByTime(800));
    expect(saved()).toBe(false);
  });
});

describe("users and limits", () => {
  function limitField() {
    return screen.getByLabelText("Ліміт хвилин") as HTMLInputElement;
  }

  it("draws each user's line, role chip, limit and role", async () => {
    serve({
      "GET /api/admin/users": () =>
        jsonResponse([
          user({ id: 7, email: "ivan@example.com", name: null, jobs_count: 3, minutes_used: 45.5 }),
          user({ id: "a-1", email: "admin@example.com", name: "Марта", role: "admin", minutes_limit: 600 }),
        ]),
    });
    const { container } = showPage();
    await screen.findByText("ivan@example.com");

    const rows = Array.from(container.querySelectorAll<HTMLElement>(".segment-row"));
    expect(rows.map((row) => row.firstElementChild!.textContent)).toEqual([
      "ivan@example.com— · 3 обробок · 45.5 хв цього місяця",
      "admin@example.comМарта · 3 обробок · 45 хв цього місяця",
    ]);
    expect(rows.map((row) => row.querySelector(".status-chip")!.className)).toEqual(["status-chip", "status-chip working"]);
    expect(rows.map((row) => within(row).getByLabelText<HTMLInputElement>("Ліміт хвилин").value)).toEqual(["90", "600"]);
    expect(rows.map((row) => within(row).getByLabelText<HTMLSelectElement>("Роль").value)).toEqual(["user", "admin"]);
  });

  it.each([
    { typed: "120 хв", sent: 120 },
    { typed: "-5", sent: -5 },
    { typed: "12.7", sent: 12 },
    { typed: "  +30", sent: 30 },
    { typed: "хв 120", sent: null },
    { typed: "", sent: null },
    { typed: "90", sent: null },
    { typed: "090.5", sent: null },
  ])("limit typed over 90 as '$typed' sends $sent", async ({ typed, sent }) => {
    const { requests, bodiesOf } = serve({
      "GET /api/admin/users": inTurn(
        () => jsonResponse([user({ id: 7 })]),
        () => jsonResponse([user({ id: 7, minutes_limit: sent ?? 90 })]),
      ),
      "PUT /api/admin/users/7": () => jsonResponse({ ok: true }),
    });
    showPage();
    await screen.findByText("u7@example.com");

    fireEvent.change(limitField(), { target: { value: typed } });
    fireEvent.blur(limitField());

    if (sent === null) {
      expect(requests()).toEqual(LOADS);
    } else {
      expect(bodiesOf("PUT /api/admin/users/7")).toEqual([{ minutes_limit: sent }]);
      await waitFor(() => expect(requests()).toEqual([...LOADS, "PUT /api/admin/users/7", "GET /api/admin/users"]));
      await drain();
    }
    expect(limitField().value).toBe(typed);
  });

  it.each([
    { case: "success reloads the list", answer: () => jsonResponse({ ok: true }), reloaded: true },
    { case: "failure reloads nothing", answer: () => jsonResponse({ detail: "Заборонено" }, 403), reloaded: false },
  ])("role change: $case", async ({ answer, reloaded }) => {
    const update = deferred<Response>();
    const { requests, bodiesOf } = serve({
      "GET /api/admin/users": inTurn(
        () => jsonResponse([user({ id: 7 })]),
        () => jsonResponse([user({ id: 7, role: "admin" })]),
      ),
      "PUT /api/admin/users/7": () => update.promise,
    });
    const { container } = showPage();
    await screen.findByText("u7@example.com");
    const role = screen.getByLabelText<HTMLSelectElement>("Роль");

    fireEvent.change(role, { target: { value: "admin" } });

    expect(bodiesOf("PUT /api/admin/users/7")).toEqual([{ role: "admin" }]);
    expect(role.value).toBe("user");
    update.resolve(answer());
    if (reloaded) {
      await waitFor(() => expect(role.value).toBe("admin"));
      expect(container.querySelector(".status-chip")).toHaveClass("working");
    } else {
      await drain();
      expect(role.value).toBe("user");
      expect(screen.queryByText("Заборонено")).not.toBeInTheDocument();
    }
    expect(requests().slice(3)).toEqual(reloaded ? ["PUT /api/admin/users/7", "GET /api/admin/users"] : ["PUT /api/admin/users/7"]);
  });

  it("shows an empty users panel with no rows and no text", async () => {
    const { requests } = serve();
    const { container } = showPage();
    await waitFor(() => expect(requests()).toHaveLength(3));
    await drain();
    expect(container.querySelectorAll(".panel")[2]).toBeEmptyDOMElement();
  });
});

describe("Codex subscription", () => {
  async function showConnected(routes: Record<string, Route>) {
    const server = serve({ "GET /api/admin/codex/status": () => jsonResponse(CONNECTED), ...routes });
    showPage();
    await screen.findByText("✦ Підключено");
    return server;
  }

  it.each([
    {
      case: "a working connection",
      answer: () => jsonResponse({ ok: true, model: "gpt-5-codex", reply: "pong" }),
      text: "✓ Працює · модель gpt-5-codex · відповідь: «pong»",
      colour: "var(--ok)",
    },
    {
      case: "a refused connection",
      answer: () => jsonResponse({ ok: false, error: "Токен прострочено" }),
      text: "✗ Токен прострочено",
      colour: "var(--danger)",
    },
    {
      case: "a failed request",
      answer: () => jsonResponse({ detail: "Codex недоступний" }, 502),
      text: "✗ Codex недоступний",
      colour: "var(--danger)",
    },
  ])("test result for $case", async ({ answer, text, colour }) => {
    const reply = deferred<Response>();
    await showConnected({ "POST /api/admin/codex/test": () => reply.promise });

    fireEvent.click(screen.getByRole("button", { name: "Перевірити з'єднання" }));

    expect(screen.getByRole("button", { name: "Перевіряю…" })).toBeDisabled();
    reply.resolve(answer());
    const result = await screen.findByText(text);
    expect(result.style.color).toBe(colour);
    expect(screen.getByRole("button", { name: "Перевірити з'єднання" })).toBeEnabled();
  });

  it("empties the previous result when a new test starts", async () => {
    const second = deferred<Response>();
    await showConnected({
      "POST /api/admin/codex/test": inTurn(() => jsonResponse({ ok: false, error: "Немає відповіді" }), () => second.promise),
    });
    fireEvent.click(screen.getByRole("button", { name: "Перевірити з'єднання" }));
    await screen.findByText("✗ Немає відповіді");

    fireEvent.click(screen.getByRole("button", { name: "Перевірити з'єднання" }));

    expect(screen.queryByText("✗ Немає відповіді")).not.toBeInTheDocument();
  });

  it.each([
    { case: "success reloads into the not-connected view", answer: () => jsonResponse({ ok: true }), reloaded: true },
    { case: "failure keeps the connected view", answer: () => jsonResponse({ detail: "Збій" }, 500), reloaded: false },
  ])("disconnect: $case", async ({ answer, reloaded }) => {
    const { requests } = await showConnected({
      "GET /api/admin/codex/status": inTurn(() => jsonResponse(CONNECTED), () => jsonResponse(NOT_CONNECTED)),
      "POST /api/admin/codex/disconnect": answer,
    });

    fireEvent.click(screen.getByRole("button", { name: "Відключити" }));

    if (reloaded) {
      expect(await screen.findByRole("button", { name: "Підключити ChatGPT" })).toBeInTheDocument();
      expect(requests().slice(3)).toEqual(["POST /api/admin/codex/disconnect", ...LOADS]);
    } else {
      await waitFor(() => expect(requests()).toContain("POST /api/admin/codex/disconnect"));
      await drain();
      expect(screen.getByText("✦ Підключено")).toBeInTheDocument();
      expect(screen.queryByText("Збій")).not.toBeInTheDocument();
      expect(requests()).toHaveLength(4);
    }
  });

  it.each([
    { case: "a web address opens in a new window", url: "https://auth.example.com/oauth?state=1", opens: true },
    { case: "a script address opens nothing", url: "javascript:alert(1)", opens: false },
    { case: "a failed start opens nothing", url: null, opens: false },
  ])("connect: $case", async ({ url, opens }) => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    const control = "https://auth.example.com/second";
    serve({
      "POST /api/admin/codex/start": inTurn(
        () => (url === null ? jsonResponse({ detail: "Збій" }, 500) : jsonResponse({ url })),
        () => jsonResponse({ url: control }),
      ),
    });
    showPage();
    const connect = screen.getByRole("button", { name: "Підключити ChatGPT" });

    fireEvent.click(connect);
    // A second click that surely opens shows that the first one has been handled by then.
    fireEvent.click(connect);

    await waitFor(() => expect(open).toHaveBeenCalledWith(control, "_blank", "noopener"));
    expect(open.mock.calls.map(([address]) => address)).toEqual(opens ? [url, control] : [control]);
    expect(screen.queryByText("Збій")).not.toBeInTheDocument();
  });
});
