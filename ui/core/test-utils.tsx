import type { ReactElement } from "react";
import { render } from "@testing-library/react";
import { HashRouter, Route, Routes } from "react-router";
import { vi } from "vitest";

export interface RenderAtOptions {
  /** A route pattern such as "/job/:id", for elements that read route parameters. */
  routePath?: string;
}

/** Renders the element inside the application's hash router with the address at `path`. */
export function renderAt(path: string, element: ReactElement, { routePath }: RenderAtOptions = {}) {
  window.location.hash = `#${path}`;
  return render(
    <HashRouter>
      {routePath ? (
        <Routes>
          <Route path={routePath} element={element} />
          <Route path="*" element={null} />
        </Routes>
      ) : (
        element
      )}
    </HashRouter>,
  );
}

/** The route the hash router is at now, e.g. "/job/7". */
export function currentPath(): string {
  return window.location.hash.replace(/^#/, "") || "/";
}

export function jsonResponse(body: unknown, status = 200, statusText = ""): Response {
  return new Response(JSON.stringify(body), {
    status,
    statusText,
    headers: { "Content-Type": "application/json" },
  });
}

export type FetchHandler = (method: string, path: string, init: RequestInit) => Response | Promise<Response>;

/**
 * Replaces `fetch` for the current test; `path` is the address as the client formed it
 * (relative "/api/…" outside the desktop shell). Undone after each test by the test set-up.
 */
export function stubFetch(handler: FetchHandler) {
  const fetchMock = vi.fn(async (input: RequestInfo | URL, init: RequestInit = {}) =>
    handler((init.method ?? "GET").toUpperCase(), String(input), init),
  );
  vi.stubGlobal("fetch", fetchMock);
  return fetchMock;
}
