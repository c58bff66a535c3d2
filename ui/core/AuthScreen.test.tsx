import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { jsonResponse, stubFetch } from "./test-utils";

/** Renders a freshly loaded screen, as a page inside or outside the desktop shell would load it. */
async function renderAuth(inShell: boolean, onLoggedIn = vi.fn(async () => true)) {
  vi.resetModules();
  if (inShell) window.__DESKTOP_SHELL__ = {};
  else delete window.__DESKTOP_SHELL__;
  const { AuthScreen } = await import("./AuthScreen");
  const view = render(<AuthScreen onLoggedIn={onLoggedIn} />);
  return { onLoggedIn, user: userEvent.setup(), view, AuthScreen };
}

afterEach(() => {
  delete window.__DESKTOP_SHELL__;
});

const emailField = () => screen.getByPlaceholderText("you@example.com");
const passwordField = () => screen.getByPlaceholderText("Мінімум 8 символів");
const nameField = () => screen.queryByPlaceholderText("Як до вас звертатися");
const serverField = () => screen.queryByPlaceholderText("http://localhost:8790");
const submitButton = () => screen.getByRole("button", { name: /Увійти|Створити акаунт|Зачекайте…/ });

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

describe("sign-in screen outside the desktop shell", () => {
  it.each([
    { tab: "Вхід", fields: ["Email", "Пароль"], button: "Увійти", adminNote: false },
    { tab: "Реєстрація", fields: ["Ім'я", "Email", "Пароль"], button: "Створити акаунт", adminNote: true },
  ])("the $tab tab shows its fields and button", async ({ tab, fields, button, adminNote }) => {
    const { user, view } = await renderAuth(false);
    await user.click(screen.getByRole("button", { name: tab }));

    expect(screen.getByRole("button", { name: tab })).toHaveClass("active");
    expect(screen.getByRole("button", { name: tab === "Вхід" ? "Реєстрація" : "Вхід" })).not.toHaveAttribute("class");
    expect([...view.container.querySelectorAll("label.field span.lbl")].map((s) => s.textContent)).toEqual(fields);
    expect(submitButton()).toHaveTextContent(button);
    expect(passwordField()).toHaveAttribute("type", "password");
    expect(passwordField()).toHaveAttribute("autocomplete", "current-password");
    expect(emailField()).toHaveAttribute("autocomplete", "username");
    expect(screen.queryByText("Перший зареєстрований користувач стає адміністратором.") !== null).toBe(adminNote);
    expect(serverField()).toBeNull();
  });

  it("signs in with the values exactly as typed, stays busy and hands over to the frame", async () => {
    const answer = deferred<Response>();
    const fetchMock = stubFetch(() => answer.promise);
    const { user, onLoggedIn } = await renderAuth(false);

    await user.type(emailField(), " olena@studio.ua ");
    await user.type(passwordField(), "short{Enter}");
    expect(submitButton()).toHaveTextContent("Зачекайте…");
    expect(submitButton()).toBeDisabled();
    await user.type(passwordField(), "{Enter}");

    answer.resolve(jsonResponse({ token: "tok-9" }));
    await vi.waitFor(() => expect(onLoggedIn).toHaveBeenCalledTimes(1));

    expect(fetchMock).toHaveBeenCalledTimes(1);
    const [url, init] = fetchMock.mock.calls[0];
    expect(url).toBe("/api/auth/login");
    expect(JSON.parse(String(init?.body))).toEqual({ email: " olena@studio.ua ", password: "short" });
    expect(localStorage.getItem("token")).toBe("tok-9");
    expect(localStorage.getItem("serverUrl")).toBeNull();
    expect(submitButton()).toBeDisabled();
  });

  it("registers with an empty name sent as empty text", async () => {
    const fetchMock = stubFetch(() => jsonResponse({ token: "first-admin" }));
    const { user, onLoggedIn } = await renderAuth(false);

    await user.click(screen.getByRole("button", { name: "Реєстрація" }));
    await user.type(emailField(), "boss@studio.ua");
    await user.type(passwordField(), "long-enough");
    await user.click(submitButton());

    await vi.waitFor(() => expect(onLoggedIn).toHaveBeenCalled());
    const [url, init] = fetchMock.mock.calls[0];
    expect(url).toBe("/api/auth/register");
    expect(JSON.parse(String(init?.body))).toEqual({ email: "boss@studio.ua", password: "long-enough", name: "" });
  });

  it.each([
    { why: "a refusal", answer: () => jsonResponse({ detail: "Невірний email або пароль" }, 400), message: "Невірний email або пароль" },
    { why: "401", answer: () => jsonResponse({ detail: "ні" }, 401), message: "Потрібен вхід" },
    { why: "an unreachable server", answer: () => Promise.reject(new TypeError("Failed to fetch")), message: "Failed to fetch" },
  ])("$why shows its message and lets the user try again", async ({ answer, message }) => {
    stubFetch(answer);
    const { user, onLoggedIn } = await renderAuth(false);

    await user.type(emailField(), "olena@studio.ua");
    await user.type(passwordField(), "wrong-password");
    await user.click(submitButton());

    expect(await screen.findByRole("alert")).toHaveTextContent(message);
    expect(submitButton()).toBeEnabled();
    expect(submitButton()).toHaveTextContent("Увійти");
    expect(emailField()).toHaveValue("olena@studio.ua");
    expect(passwordField()).toHaveValue("wrong-password");
    expect(onLoggedIn).not.toHaveBeenCalled();
    expect(localStorage.getItem("token")).toBeNull();
  });

  it("switching tabs keeps what was typed and the error; the hidden name comes back", async () => {
    stubFetch(() => jsonResponse({ detail: "Такий email уже є" }, 409));
    const { user } = await renderAuth(false);

    await user.click(screen.getByRole("button", { name: "Реєстрація" }));
    await user.type(nameField()!, "Олена");
    await user.type(emailField(), "olena@studio.ua");
    await user.type(passwordField(), "12345678");
    await user.click(submitButton());
    await screen.findByRole("alert");

    await user.click(screen.getByRole("button", { name: "Вхід" }));
    expect(nameField()).toBeNull();
    expect(emailField()).toHaveValue("olena@studio.ua");
    expect(passwordField()).toHaveValue("12345678");
    expect(screen.getByRole("alert")).toHaveTextContent("Такий email уже є");

    await user.click(screen.getByRole("button", { name: "Реєстрація" }));
    expect(nameField()).toHaveValue("Олена");
  });

  it("when the session does not open after a good answer, says so and frees the button", async () => {
    stubFetch(() => jsonResponse({ token: "tok" }));
    const { user } = await renderAuth(false, vi.fn(async () => false));

    await user.type(emailField(), "olena@studio.ua");
    await user.click(submitButton());

    expect(await screen.findByRole("alert")).toHaveTextContent("не відкрив сеанс");
    expect(submitButton()).toBeEnabled();
  });
});

describe("sign-in screen inside the desktop shell", () => {
  it.each([
    { stored: null, shown: "http://localhost:8790" },
    { stored: "", shown: "http://localhost:8790" },
    { stored: "http://10.0.0.5:8790/", shown: "http://10.0.0.5:8790/" },
  ])("with $stored stored, the server field starts as $shown", async ({ stored, shown }) => {
    if (stored !== null) localStorage.setItem("serverUrl", stored);
    await renderAuth(true);
    expect(serverField()).toHaveValue(shown);
    expect(screen.getByText("Для тесту — локальний рушій; у продакшні — адреса хмарного сервера.")).toBeInTheDocument();
  });

  it.each([
    { typed: "  http://10.0.0.5:9000/ ", stored: "http://10.0.0.5:9000", url: "http://10.0.0.5:9000/api/auth/login", shownNext: "http://10.0.0.5:9000" },
    { typed: "", stored: "", url: "http://localhost:8790/api/auth/login", shownNext: "http://localhost:8790" },
  ])("submitting '$typed' saves '$stored' first, even when the sign-in fails", async ({ typed, stored, url, shownNext }) => {
    const fetchMock = stubFetch(() => Promise.reject(new TypeError("Failed to fetch")));
    const { user, view, AuthScreen } = await renderAuth(true);

    await user.clear(serverField()!);
    if (typed) await user.type(serverField()!, typed);
    await user.type(emailField(), "olena@studio.ua");
    await user.click(submitButton());

    expect(await screen.findByRole("alert")).toHaveTextContent("Failed to fetch");
    expect(fetchMock.mock.calls[0][0]).toBe(url);
    expect(localStorage.getItem("serverUrl")).toBe(stored);

    view.unmount();
    render(<AuthScreen onLoggedIn={vi.fn(async () => true)} />);
    expect(serverField()).toHaveValue(shownNext);
  });
});
