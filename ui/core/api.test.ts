import { afterEach, describe, expect, it, vi } from "vitest";
import { api, dropSession, errorText, readResponse, setToken, setUnauthorizedHandler } from "./api";
import { jsonResponse, stubFetch } from "./test-utils";

type ApiModule = typeof import("./api");

/** Loads a fresh copy of the client, as a page inside or outside the desktop shell would. */
async function loadApi(marker: "absent" | { value: unknown }): Promise<ApiModule> {
  vi.resetModules();
  if (marker === "absent") delete window.__DESKTOP_SHELL__;
  else window.__DESKTOP_SHELL__ = marker.value;
  return import("./api");
}

afterEach(() => {
  delete window.__DESKTOP_SHELL__;
});

function fileOf(name: string, content = name): File {
  return new File([content], name, { type: "application/octet-stream" });
}

describe("api operations", () => {
  const JOB = "7/a b";
  const JOB_IN_PATH = "7%2Fa%20b";
  const cases: Array<{ op: string; call: () => Promise<unknown>; method: string; path: string; body?: unknown }> = [
    { op: "register", call: () => api.register("a@b.c", "pw 12345", ""), method: "POST", path: "/api/auth/register", body: { email: "a@b.c", password: "pw 12345", name: "" } },
    { op: "login", call: () => api.login(" a@b.c ", "secret"), method: "POST", path: "/api/auth/login", body: { email: " a@b.c ", password: "secret" } },
    { op: "me", call: () => api.me(), method: "GET", path: "/api/auth/me" },
    { op: "changePassword", call: () => api.changePassword("old", "new-password"), method: "POST", path: "/api/auth/password", body: { current: "old", new: "new-password" } },
    { op: "projects", call: () => api.projects(), method: "GET", path: "/api/projects" },
    { op: "createProject", call: () => api.createProject("Подкаст"), method: "POST", path: "/api/projects", body: { name: "Подкаст" } },
    { op: "templates", call: () => api.templates(), method: "GET", path: "/api/templates" },
    { op: "jobs (no project)", call: () => api.jobs(), method: "GET", path: "/api/jobs" },
    { op: "jobs (empty project)", call: () => api.jobs(""), method: "GET", path: "/api/jobs" },
    { op: "jobs (project)", call: () => api.jobs("p&1 2"), method: "GET", path: "/api/jobs?project_id=p%261%202" },
    { op: "jobs (numeric project 0)", call: () => api.jobs(0), method: "GET", path: "/api/jobs?project_id=0" },
    { op: "job", call: () => api.job(JOB), method: "GET", path: `/api/jobs/${JOB_IN_PATH}` },
    { op: "cancel", call: () => api.cancel(JOB), method: "POST", path: `/api/jobs/${JOB_IN_PATH}/cancel` },
    { op: "retry", call: () => api.retry(JOB), method: "POST", path: `/api/jobs/${JOB_IN_PATH}/retry` },
    { op: "remove", call: () => api.remove(JOB), method: "DELETE", path: `/api/jobs/${JOB_IN_PATH}` },
    { op: "rerender", call: () => api.rerender(12, ["s1", 4]), method: "POST", path: "/api/jobs/12/rerender", body: { restored_segment_ids: ["s1", 4] } },
    { op: "regenMetadata", call: () => api.regenMetadata(JOB), method: "POST", path: `/api/jobs/${JOB_IN_PATH}/regenerate_metadata` },
    { op: "agentHistory", call: () => api.agentHistory(JOB), method: "GET", path: `/api/jobs/${JOB_IN_PATH}/agent` },
    { op: "agentSend", call: () => api.agentSend(JOB, "Прибери паузи"), method: "POST", path: `/api/jobs/${JOB_IN_PATH}/agent`, body: { message: "Прибери паузи" } },
    { op: "memories", call: () => api.memories(), method: "GET", path: "/api/memories" },
    { op: "deleteMemory", call: () => api.deleteMemory("m?1"), method: "DELETE", path: "/api/memories/m%3F1" },
    { op: "adminSettings", call: () => api.adminSettings(), method: "GET", path: "/api/admin/settings" },
    { op: "adminSaveSettings", call: () => api.adminSaveSettings({ llm_provider: "off", extra: "x" }), method: "PUT", path: "/api/admin/settings", body: { llm_provider: "off", extra: "x" } },
    { op: "adminUsers", call: () => api.adminUsers(), method: "GET", path: "/api/admin/users" },
    { op: "adminUpdateUser", call: () => api.adminUpdateUser("u#3", { minutes_limit: 600 }), method: "PUT", path: "/api/admin/users/u%233", body: { minutes_limit: 600 } },
    { op: "codexStart", call: () => api.codexStart(), method: "POST", path: "/api/admin/codex/start" },
    { op: "codexStatus", call: () => api.codexStatus(), method: "GET", path: "/api/admin/codex/status" },
    { op: "codexTest", call: () => api.codexTest(), method: "POST", path: "/api/admin/codex/test" },
    { op: "codexDisconnect", call: () => api.codexDisconnect(), method: "POST", path: "/api/admin/codex/disconnect" },
  ];

  it("names every operation of the server in the table", () => {
    const covered = new Set(cases.map((c) => c.op.split(" ")[0]));
    covered.add("createJobs");
    expect(new Set(Object.keys(api))).toEqual(covered);
    expect(covered.size).toBe(27);
  });

  it.each(cases)("$op: $method $path", async ({ call, method, path, body }) => {
    setToken("tok-1");
    const fetchMock = stubFetch(() => jsonResponse({ ok: true }));
    await expect(call()).resolves.toEqual({ ok: true });

    expect(fetchMock).toHaveBeenCalledTimes(1);
    const [url, init] = fetchMock.mock.calls[0];
    expect(url).toBe(path);
    expect(init?.method ?? "GET").toBe(method);
    const expectedHeaders: Record<string, string> =
      method === "GET" ? { Authorization: "Bearer tok-1" } : { "Content-Type": "application/json", Authorization: "Bearer tok-1" };
    expect(init?.headers).toEqual(expectedHeaders);
    if (body === undefined) expect(init?.body).toBeUndefined();
    else expect(JSON.parse(String(init?.body))).toEqual(body);
  });

  it.each([
    { styleImage: null, expectedTail: [] as string[][] },
    { styleImage: fileOf("look.png"), expectedTail: [["style_image", "look.png"]] },
  ])("createJobs sends one multipart form (style image parts: $expectedTail)", async ({ styleImage, expectedTail }) => {
    setToken("tok-2");
    const fetchMock = stubFetch(() => jsonResponse([{ id: 1 }]));
    const files = [fileOf("b.mp4"), fileOf("a.mov", "second"), fileOf("c.mkv")];

    await api.createJobs(files, "youtube_longform", "", "youtube", "", "теплий", styleImage);

    const [url, init] = fetchMock.mock.calls[0];
    expect(url).toBe("/api/jobs");
    expect(init?.method).toBe("POST");
    // No content type of our own: the form encoder adds it with the boundary.
    expect(init?.headers).toEqual({ Authorization: "Bearer tok-2" });
    const form = init?.body as FormData;
    const parts = [...form.entries()].map(([key, value]) => [key, typeof value === "string" ? value : value.name]);
    expect(parts).toEqual([
      ["files", "b.mp4"],
      ["files", "a.mov"],
      ["files", "c.mkv"],
      ["template_id", "youtube_longform"],
      ["prompt", ""],
      ["output_target", "youtube"],
      ["project_id", ""],
      ["thumb_style", "теплий"],
      ...expectedTail,
    ]);
    expect((form.getAll("files") as File[]).map((f) => f.size)).toEqual([5, 6, 5]);
  });

  it("sends no Authorization header at all without a token", async () => {
    const fetchMock = stubFetch(() => jsonResponse({}));
    await api.me();
    await api.cancel(1);
    await api.createJobs([fileOf("x.mp4")], "t", "", "youtube", 3);
    expect(fetchMock.mock.calls.map(([, init]) => init?.headers)).toEqual([{}, { "Content-Type": "application/json" }, {}]);
  });

  it("carries the token unchanged in the header", async () => {
    setToken("a b&c=d/é");
    const fetchMock = stubFetch(() => jsonResponse({}));
    await api.projects();
    expect(fetchMock.mock.calls[0][1]?.headers).toEqual({ Authorization: "Bearer a b&c=d/é" });
  });
});

describe("readResponse", () => {
  const failures = [
    { why: "detail text", res: () => jsonResponse({ detail: "Невірний пароль" }, 400, "Bad Request"), message: "Невірний пароль" },
    { why: "empty detail", res: () => jsonResponse({ detail: "" }, 400, "Bad Request"), message: '{"detail":""}' },
    { why: "no detail", res: () => jsonResponse({ error: "boom" }, 500, "Internal Server Error"), message: '{"error":"boom"}' },
    { why: "null detail", res: () => jsonResponse({ detail: null }, 409), message: '{"detail":null}' },
    { why: "list of problems", res: () => jsonResponse({ detail: [{ msg: "email: порожньо" }, { msg: "name: задовге" }] }, 422), message: "email: порожньо; name: задовге" },
    { why: "body not JSON", res: () => new Response("<html>oops</html>", { status: 502, statusText: "Bad Gateway" }), message: "Bad Gateway" },
    { why: "empty error body", res: () => new Response(null, { status: 503, statusText: "Service Unavailable" }), message: "Service Unavailable" },
  ];

  it.each(failures)("an error status with $why fails with its message", async ({ res, message }) => {
    setToken("kept");
    const handler = vi.fn();
    setUnauthorizedHandler(handler);
    await expect(readResponse(res())).rejects.toThrow(new Error(message));
    expect(localStorage.getItem("token")).toBe("kept");
    expect(handler).not.toHaveBeenCalled();
  });

  it("401 drops the session without reading the server's detail", async () => {
    setToken("stale");
    const handler = vi.fn();
    setUnauthorizedHandler(handler);
    const res = jsonResponse({ detail: "Невірний пароль" }, 401, "Unauthorized");

    await expect(readResponse(res)).rejects.toThrow(new Error("Потрібен вхід"));

    expect(localStorage.getItem("token")).toBeNull();
    expect(handler).toHaveBeenCalledTimes(1);
    expect(res.bodyUsed).toBe(false);
  });

  it("a 401 to login also drops a stored token", async () => {
    setToken("older-session");
    stubFetch(() => jsonResponse({ detail: "ні" }, 401));
    await expect(api.login("a@b.c", "x")).rejects.toThrow("Потрібен вхід");
    expect(localStorage.getItem("token")).toBeNull();
  });

  it("the handler registered last is the one dropSession runs", () => {
    const first = vi.fn();
    const second = vi.fn();
    setUnauthorizedHandler(first);
    setUnauthorizedHandler(second);
    dropSession();
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(1);
  });

  it.each([
    { body: '{"id": 5, "name": "Q"}', value: { id: 5, name: "Q" } },
    { body: "[]", value: [] },
  ])("a success gives the decoded body $body", async ({ body, value }) => {
    await expect(readResponse(new Response(body, { status: 200 }))).resolves.toEqual(value);
  });

  it.each(["", "not json"])("a success whose body is %j fails with the decoder's message", async (body) => {
    const rejection = readResponse(new Response(body, { status: 200 }));
    await expect(rejection).rejects.toThrow(SyntaxError);
  });

  it("a DELETE answered with an empty success body fails, so no follow-up runs", async () => {
    stubFetch(() => new Response(null, { status: 200 }));
    const followUp = vi.fn();
    await expect(api.remove(3).then(followUp)).rejects.toThrow();
    expect(followUp).not.toHaveBeenCalled();
  });
});

it.each([
  { err: new Error("Невірний пароль"), shown: "Невірний пароль" },
  { err: new Error(""), shown: "Error" },
  { err: new TypeError(""), shown: "TypeError" },
  { err: "рядок", shown: "рядок" },
])("a failure $err is shown as '$shown'", ({ err, shown }) => {
  expect(errorText(err)).toBe(shown);
});

describe("server address inside and outside the desktop shell", () => {
  it.each([
    { marker: { value: {} }, inShell: true },
    { marker: { value: undefined }, inShell: true },
    { marker: { value: false }, inShell: true },
    { marker: "absent" as const, inShell: false },
  ])("the marker $marker gives IN_DESKTOP_SHELL $inShell", async ({ marker, inShell }) => {
    const client = await loadApi(marker);
    expect(client.IN_DESKTOP_SHELL).toBe(inShell);
  });

  it("the flag is computed once, when the script loads", async () => {
    const client = await loadApi("absent");
    window.__DESKTOP_SHELL__ = {};
    expect(client.IN_DESKTOP_SHELL).toBe(false);
    expect(client.serverBase()).toBe("");
  });

  it.each([
    { stored: null, base: "http://localhost:8790", form: "http://localhost:8790" },
    { stored: "", base: "http://localhost:8790", form: "http://localhost:8790" },
    { stored: "http://10.0.0.5:9000///", base: "http://10.0.0.5:9000", form: "http://10.0.0.5:9000///" },
    { stored: "https://cloud.example/api/", base: "https://cloud.example/api", form: "https://cloud.example/api/" },
    { stored: " http://h/ ", base: " http://h/ ", form: " http://h/ " },
  ])("inside the shell, stored $stored gives base $base", async ({ stored, base, form }) => {
    if (stored !== null) localStorage.setItem("serverUrl", stored);
    const client = await loadApi({ value: {} });
    expect(client.serverBase()).toBe(base);
    expect(client.serverUrlForForm()).toBe(form);
  });

  it.each([null, "http://elsewhere:1/"])("outside the shell, stored %j is ignored", async (stored) => {
    if (stored !== null) localStorage.setItem("serverUrl", stored);
    const client = await loadApi("absent");
    const fetchMock = stubFetch(() => jsonResponse({}));
    await client.api.templates();
    expect(client.serverBase()).toBe("");
    expect(client.serverUrlForForm()).toBe("");
    expect(fetchMock.mock.calls[0][0]).toBe("/api/templates");
  });

  it.each([
    { typed: "  http://192.168.1.20:8790/  ", stored: "http://192.168.1.20:8790" },
    { typed: "http://h//", stored: "http://h" },
    { typed: "   ", stored: "" },
  ])("saveServerUrl($typed) stores $stored", async ({ typed, stored }) => {
    const client = await loadApi({ value: {} });
    client.saveServerUrl(typed);
    expect(localStorage.getItem("serverUrl")).toBe(stored);
  });

  it("inside the shell every request goes to the stored address, read afresh each time", async () => {
    const client = await loadApi({ value: {} });
    const fetchMock = stubFetch(() => jsonResponse({}));
    localStorage.setItem("serverUrl", "http://one:1/");
    await client.api.me();
    client.saveServerUrl("http://two:2");
    await client.api.job(4);
    client.saveServerUrl("");
    await client.api.jobs();
    expect(fetchMock.mock.calls.map(([url]) => url)).toEqual([
      "http://one:1/api/auth/me",
      "http://two:2/api/jobs/4",
      "http://localhost:8790/api/jobs",
    ]);
  });
});

describe("mediaUrl", () => {
  it.each([
    { inShell: true, token: "t&=/+ é", job: "a b", name: "audio/before.m4a", url: "http://h:1/api/media/a%20b/audio/before.m4a?token=t%26%3D%2F%2B%20%C3%A9" },
    { inShell: true, token: "", job: 9, name: "final.mp4", url: "http://h:1/api/media/9/final.mp4?token=" },
    { inShell: false, token: "abc", job: "x/y", name: "thumbs/t 1.jpg", url: "/api/media/x%2Fy/thumbs/t 1.jpg?token=abc" },
  ])("inside the shell $inShell, job $job, $name", async ({ inShell, token, job, name, url }) => {
    localStorage.setItem("serverUrl", "http://h:1/");
    const client = await loadApi(inShell ? { value: {} } : "absent");
    client.setToken(token);
    expect(client.mediaUrl(job, name)).toBe(url);
  });
});
