import { act, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { App } from "./App";
import { api, setToken } from "./api";
import type { Me } from "./records";
import { currentPath, jsonResponse, renderAt, stubFetch } from "./test-utils";

// The frame's job is choosing the screen; each screen stands in as a line naming itself.
vi.mock("../workspace/StudioPage", () => ({ StudioPage: () => <p>screen: studio</p> }));
vi.mock("../workspace/NewJobPage", () => ({ NewJobPage: () => <p>screen: new</p> }));
vi.mock("../workspace/JobPage", async () => {
  const { useParams } = await import("react-router");
  return { JobPage: () => <p>screen: job {useParams().id}</p> };
});
vi.mock("../account/AccountPage", () => ({
  AccountPage: ({ me, refresh }: { me: Me; refresh: () => Promise<boolean> }) => (
    <div>
      <p>screen: account of {me.user.email}</p>
      <button onClick={() => void refresh()}>Оновити</button>
    </div>
  ),
}));
vi.mock("../account/AdminPage", () => ({ AdminPage: () => <p>screen: admin</p> }));

function meOf(role: string, minutes_used = 30, minutes_limit = 120): Me {
  return { user: { email: "olena@studio.ua", name: "Олена", role }, usage: { minutes_used, minutes_limit } };
}

/** A server that knows one account and answers `me` with whatever `meAnswer` gives now. */
function serve(meAnswer: () => Response | Promise<Response>) {
  return stubFetch((method, path, init) => {
    if (method === "GET" && path === "/api/auth/me") return meAnswer();
    if (method === "POST" && path === "/api/auth/login") {
      const { email, password } = JSON.parse(String(init.body));
      return email === "olena@studio.ua" && password === "right-password"
        ? jsonResponse({ token: "fresh-token" })
        : jsonResponse({ detail: "Невірний email або пароль" }, 400);
    }
    return jsonResponse({ detail: "Не знайдено" }, 404);
  });
}

const signInScreen = () => screen.findByRole("button", { name: "Увійти" });
const frame = () => screen.findByRole("navigation");

async function signIn() {
  const user = userEvent.setup();
  await user.type(screen.getByPlaceholderText("you@example.com"), "olena@studio.ua");
  await user.type(screen.getByPlaceholderText("Мінімум 8 символів"), "right-password");
  await user.click(screen.getByRole("button", { name: "Увійти" }));
}

describe("session check at start", () => {
  it("without a stored token shows the sign-in screen at once and asks nothing", async () => {
    const fetchMock = serve(() => jsonResponse(meOf("user")));
    renderAt("/", <App />);
    expect(screen.getByRole("button", { name: "Увійти" })).toBeInTheDocument();
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it.each([
    { outcome: "the user record", answer: () => jsonResponse(meOf("user")), face: "frame", tokenAfter: "stored" },
    { outcome: "401", answer: () => jsonResponse({ detail: "Сеанс завершено" }, 401), face: "sign-in", tokenAfter: null },
    { outcome: "a server error", answer: () => jsonResponse({ detail: "Збій" }, 500), face: "sign-in", tokenAfter: "stored" },
    { outcome: "an unreachable server", answer: () => Promise.reject(new TypeError("Failed to fetch")), face: "sign-in", tokenAfter: "stored" },
  ])("with a stored token and $outcome shows the $face", async ({ answer, face, tokenAfter }) => {
    setToken("stored");
    const fetchMock = serve(answer);
    renderAt("/", <App />);

    if (face === "frame") expect(await screen.findByText("olena@studio.ua")).toBeInTheDocument();
    else expect(await signInScreen()).toBeEnabled();
    expect(localStorage.getItem("token")).toBe(tokenAfter);
    expect(fetchMock.mock.calls[0][1]?.headers).toEqual({ Authorization: "Bearer stored" });
  });

  it("shows nothing at all until the first check has an answer", async () => {
    setToken("stored");
    let answer!: (res: Response) => void;
    serve(() => new Promise<Response>((resolve) => (answer = resolve)));
    const { container } = renderAt("/", <App />);

    await waitFor(() => expect(answer).toBeTypeOf("function"));
    expect(container).toBeEmptyDOMElement();

    answer(jsonResponse(meOf("user")));
    expect(await frame()).toBeInTheDocument();
  });
});

describe("frame", () => {
  const LINKS = ["Студія", "Нова обробка", "Кабінет", "Адмін"];

  it.each([
    { path: "/", shows: "screen: studio", active: "Студія" },
    { path: "/new", shows: "screen: new", active: "Нова обробка" },
    { path: "/NEW", shows: "screen: new", active: "Нова обробка" },
    { path: "/new/draft", shows: "", active: "Нова обробка" },
    { path: "/job/42", shows: "screen: job 42", active: null },
    { path: "/settings", shows: "screen: account of olena@studio.ua", active: "Кабінет" },
    { path: "/admin", shows: "screen: admin", active: "Адмін" },
    { path: "/nowhere", shows: "", active: null },
  ])("at $path shows '$shows' with $active active", async ({ path, shows, active }) => {
    setToken("t");
    serve(() => jsonResponse(meOf("admin")));
    renderAt(path, <App />);
    const nav = await frame();

    const main = screen.getByRole("main");
    if (shows) expect(within(main).getByText(shows)).toBeInTheDocument();
    else expect(main).toBeEmptyDOMElement();
    for (const name of LINKS) {
      const link = within(nav).getByRole("link", { name });
      if (name === active) {
        expect(link).toHaveClass("active");
        expect(link).toHaveAttribute("aria-current", "page");
      } else {
        expect(link).not.toHaveClass("active");
        expect(link).not.toHaveAttribute("aria-current");
      }
    }
  });

  it("an ordinary user has no administration entry and an empty page at /admin", async () => {
    setToken("t");
    serve(() => jsonResponse(meOf("user")));
    renderAt("/admin", <App />);
    const nav = await frame();

    expect(within(nav).getAllByRole("link").map((a) => a.textContent)).toEqual(["Студія", "Нова обробка", "Кабінет"]);
    expect(screen.getByRole("main")).toBeEmptyDOMElement();
  });

  it.each([
    { used: 0, limit: 0, width: "0%", text: "0 / 0 хв" },
    { used: 12, limit: 0, width: "0%", text: "12 / 0 хв" },
    { used: 30, limit: 120, width: "25%", text: "30 / 120 хв" },
    { used: 7, limit: 30, width: `${(7 / 30) * 100}%`, text: "7 / 30 хв" },
    { used: 150, limit: 100, width: "100%", text: "150 / 100 хв" },
    { used: 1.5, limit: 100, width: "1.5%", text: "1.5 / 100 хв" },
  ])("usage $used of $limit minutes draws a bar of $width", async ({ used, limit, width, text }) => {
    setToken("t");
    serve(() => jsonResponse(meOf("user", used, limit)));
    const { container } = renderAt("/", <App />);
    await frame();

    expect(screen.getByText("Підписка").parentElement).toHaveTextContent(`Підписка${text}`);
    expect(container.querySelector(".usage-box .progress-fill")).toHaveStyle({ width });
  });

  it("signing out forgets the token, tells the server nothing and next time opens the studio", async () => {
    setToken("t");
    const fetchMock = serve(() => jsonResponse(meOf("user")));
    renderAt("/job/7", <App />);
    await screen.findByText("screen: job 7");
    const calls = fetchMock.mock.calls.length;

    await userEvent.setup().click(screen.getByText("Вийти"));

    expect(await signInScreen()).toBeInTheDocument();
    expect(localStorage.getItem("token")).toBeNull();
    expect(currentPath()).toBe("/");
    expect(fetchMock).toHaveBeenCalledTimes(calls);

    await signIn();
    expect(await screen.findByText("screen: studio")).toBeInTheDocument();
  });

  it("a 401 to any request returns to sign-in; signing in again shows the same page", async () => {
    setToken("old");
    let sessionEnded = false;
    const fetchMock = stubFetch((_method, path) => {
      if (path === "/api/auth/login") return jsonResponse({ token: "fresh-token" });
      if (sessionEnded) return jsonResponse({ detail: "Сеанс завершено" }, 401);
      return path === "/api/auth/me" ? jsonResponse(meOf("user")) : jsonResponse({ id: 7, status: "completed" });
    });
    renderAt("/job/7", <App />);
    await screen.findByText("screen: job 7");

    sessionEnded = true;
    await act(() => api.job(7).catch(() => undefined));

    expect(await signInScreen()).toBeInTheDocument();
    expect(currentPath()).toBe("/job/7");
    expect(localStorage.getItem("token")).toBeNull();

    sessionEnded = false;
    await signIn();
    expect(await screen.findByText("screen: job 7")).toBeInTheDocument();
    expect(fetchMock.mock.calls.at(-1)?.[1]?.headers).toEqual({ Authorization: "Bearer fresh-token" });
  });

  it.each([
    { answer: () => jsonResponse(meOf("user", 95, 120)), face: "frame with new usage", token: "t" },
    { answer: () => jsonResponse({ detail: "Збій" }, 500), face: "sign-in", token: "t" },
    { answer: () => jsonResponse({ detail: "ні" }, 401), face: "sign-in", token: null },
  ])("the account page's refresh leads to the $face", async ({ answer, face, token }) => {
    setToken("t");
    let meAnswer = () => jsonResponse(meOf("user", 30, 120));
    serve(() => meAnswer());
    renderAt("/settings", <App />);
    await screen.findByText("30 / 120 хв");

    meAnswer = answer;
    await userEvent.setup().click(screen.getByRole("button", { name: "Оновити" }));

    if (face === "sign-in") expect(await signInScreen()).toBeInTheDocument();
    else expect(await screen.findByText("95 / 120 хв")).toBeInTheDocument();
    expect(localStorage.getItem("token")).toBe(token);
  });
});
