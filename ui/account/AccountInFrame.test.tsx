import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { App } from "../core/App";
import { setToken } from "../core/api";
import type { Me } from "../core/records";
import { jsonResponse, renderAt, stubFetch } from "../core/test-utils";

function adminWith(minutes_used: number): Me {
  return { user: { email: "marta@studio.ua", name: "Марта", role: "admin" }, usage: { minutes_used, minutes_limit: 120 } };
}

describe("account and administration pages inside the frame", () => {
  it("the sidebar leads an administrator to both pages, and the account page refreshes the quota once", async () => {
    setToken("admin-token");
    let meAnswers = 0;
    const fetchMock = stubFetch((method, path) => {
      if (path === "/api/auth/me") return jsonResponse(adminWith(++meAnswers === 1 ? 30 : 90));
      if (path === "/api/admin/codex/status") return jsonResponse({ connected: false, email: "" });
      if (path === "/api/admin/users" || path === "/api/memories" || path === "/api/jobs") return jsonResponse([]);
      if (path === "/api/admin/settings") return jsonResponse({});
      throw new Error(`unexpected ${method} ${path}`);
    });
    const asked = (path: string) => fetchMock.mock.calls.filter(([url]) => url === path).length;
    renderAt("/", <App />);
    const nav = await screen.findByRole("navigation");

    fireEvent.click(within(nav).getByRole("link", { name: "Адмін" }));
    expect(await screen.findByRole("heading", { level: 1, name: "Адмін-кабінет" })).toBeInTheDocument();
    await waitFor(() => expect(asked("/api/admin/codex/status")).toBe(1));

    fireEvent.click(within(nav).getByRole("link", { name: "Кабінет" }));
    expect(await screen.findByRole("heading", { level: 1, name: "Кабінет" })).toBeInTheDocument();
    const quota = () => screen.getByText("використано цього місяця").previousElementSibling;
    await waitFor(() => expect(quota()).toHaveTextContent("90 / 120 хв"));
    expect(within(nav.closest("aside")!).getByText("90 / 120 хв")).toBeInTheDocument();
    expect(screen.getByText("Марта · роль: адміністратор")).toBeInTheDocument();
    expect(asked("/api/auth/me")).toBe(2);
    expect(asked("/api/memories")).toBe(1);
  });
});
