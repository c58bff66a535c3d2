import type {
  AdminUser,
  AgentMessage,
  AgentReply,
  CodexStartReply,
  CodexStatus,
  CodexTestReply,
  Id,
  Job,
  Me,
  Memory,
  Project,
  Settings,
  SignInReply,
  Template,
  UserChange,
} from "./records";

declare global {
  interface Window {
    __DESKTOP_SHELL__?: unknown;
  }
}

/** The desktop shell defines the marker before any script runs; only its presence counts. */
export const IN_DESKTOP_SHELL: boolean = typeof window !== "undefined" && "__DESKTOP_SHELL__" in window;

export const DEFAULT_SERVER_URL = "http://localhost:8790";

const SERVER_URL_KEY = "serverUrl";
const TOKEN_KEY = "token";

function storedServerUrl(): string {
  return localStorage.getItem(SERVER_URL_KEY) || DEFAULT_SERVER_URL;
}

/** Outside the shell the page comes from the server itself, so paths stay relative. */
export function serverBase(): string {
  return IN_DESKTOP_SHELL ? storedServerUrl().replace(/\/+$/, "") : "";
}

export function saveServerUrl(url: string): void {
  localStorage.setItem(SERVER_URL_KEY, url.trim().replace(/\/+$/, ""));
}

export function serverUrlForForm(): string {
  return IN_DESKTOP_SHELL ? storedServerUrl() : "";
}

export function getToken(): string {
  return localStorage.getItem(TOKEN_KEY) ?? "";
}

export function setToken(token: string): void {
  if (token) localStorage.setItem(TOKEN_KEY, token);
  else localStorage.removeItem(TOKEN_KEY);
}

export function authHeaders(): Record<string, string> {
  const token = getToken();
  return token ? { Authorization: `Bearer ${token}` } : {};
}

let onUnauthorized: (() => void) | null = null;

export function setUnauthorizedHandler(handler: () => void): void {
  onUnauthorized = handler;
}

export function dropSession(): void {
  setToken("");
  onUnauthorized?.();
}

function detailMessage(detail: unknown): string {
  if (typeof detail === "string") return detail;
  // A list of problems reads best as their own messages, one after another.
  if (Array.isArray(detail)) {
    return detail
      .map((item) => (item && typeof item === "object" && typeof item.msg === "string" ? item.msg : JSON.stringify(item)))
      .join("; ");
  }
  return JSON.stringify(detail);
}

function errorMessage(body: unknown): string {
  const detail = body && typeof body === "object" ? (body as { detail?: unknown }).detail : undefined;
  const fromDetail = detail === undefined || detail === null ? "" : detailMessage(detail);
  return fromDetail || JSON.stringify(body);
}

export async function readResponse<T = unknown>(res: Response): Promise<T> {
  if (res.status === 401) {
    dropSession();
    throw new Error("Потрібен вхід");
  }
  if (!res.ok) {
    let message = res.statusText;
    try {
      message = errorMessage(await res.json());
    } catch {
      // A body that is not JSON leaves the status text as the message.
    }
    throw new Error(message);
  }
  return (await res.json()) as T;
}

export async function getJson<T = unknown>(path: string): Promise<T> {
  const res = await fetch(serverBase() + path, { method: "GET", headers: authHeaders() });
  return readResponse<T>(res);
}

export async function sendJson<T = unknown>(method: "POST" | "PUT" | "DELETE", path: string, body?: unknown): Promise<T> {
  const init: RequestInit = { method, headers: { "Content-Type": "application/json", ...authHeaders() } };
  if (body !== undefined) init.body = JSON.stringify(body);
  const res = await fetch(serverBase() + path, init);
  return readResponse<T>(res);
}

function segment(id: Id): string {
  return encodeURIComponent(String(id));
}

async function postForm<T>(path: string, form: FormData): Promise<T> {
  // The form encoder sets the multipart content type with its boundary.
  const res = await fetch(serverBase() + path, { method: "POST", headers: authHeaders(), body: form });
  return readResponse<T>(res);
}

export const api = {
  register: (email: string, password: string, name: string) =>
    sendJson<SignInReply>("POST", "/api/auth/register", { email, password, name }),
  login: (email: string, password: string) => sendJson<SignInReply>("POST", "/api/auth/login", { email, password }),
  me: () => getJson<Me>("/api/auth/me"),
  changePassword: (current: string, next: string) =>
    sendJson<unknown>("POST", "/api/auth/password", { current, new: next }),

  projects: () => getJson<Project[]>("/api/projects"),
  createProject: (name: string) => sendJson<Project>("POST", "/api/projects", { name }),
  templates: () => getJson<Template[]>("/api/templates"),

  jobs: (projectId: Id = "") =>
    getJson<Job[]>(projectId === "" ? "/api/jobs" : `/api/jobs?project_id=${encodeURIComponent(String(projectId))}`),
  job: (jobId: Id) => getJson<Job>(`/api/jobs/${segment(jobId)}`),
  createJobs: (
    files: readonly File[],
    templateId: string,
    prompt: string,
    outputTarget: string,
    projectId: Id | "",
    thumbStyle = "",
    styleImage: File | null = null,
  ) => {
    const form = new FormData();
    for (const file of files) form.append("files", file, file.name);
    form.append("template_id", templateId);
    form.append("prompt", prompt);
    form.append("output_target", outputTarget);
    form.append("project_id", String(projectId));
    form.append("thumb_style", thumbStyle);
    if (styleImage) form.append("style_image", styleImage, styleImage.name);
    return postForm<unknown>("/api/jobs", form);
  },
  cancel: (jobId: Id) => sendJson<unknown>("POST", `/api/jobs/${segment(jobId)}/cancel`),
  retry: (jobId: Id) => sendJson<unknown>("POST", `/api/jobs/${segment(jobId)}/retry`),
  remove: (jobId: Id) => sendJson<unknown>("DELETE", `/api/jobs/${segment(jobId)}`),
  rerender: (jobId: Id, restoredSegmentIds: readonly Id[]) =>
    sendJson<unknown>("POST", `/api/jobs/${segment(jobId)}/rerender`, { restored_segment_ids: restoredSegmentIds }),
  regenMetadata: (jobId: Id) => sendJson<unknown>("POST", `/api/jobs/${segment(jobId)}/regenerate_metadata`),
  agentHistory: (jobId: Id) => getJson<AgentMessage[]>(`/api/jobs/${segment(jobId)}/agent`),
  agentSend: (jobId: Id, message: string) =>
    sendJson<AgentReply>("POST", `/api/jobs/${segment(jobId)}/agent`, { message }),

  memories: () => getJson<Memory[]>("/api/memories"),
  deleteMemory: (memoryId: Id) => sendJson<unknown>("DELETE", `/api/memories/${segment(memoryId)}`),

  adminSettings: () => getJson<Settings>("/api/admin/settings"),
  adminSaveSettings: (settings: Settings) => sendJson<unknown>("PUT", "/api/admin/settings", settings),
  adminUsers: () => getJson<AdminUser[]>("/api/admin/users"),
  adminUpdateUser: (userId: Id, change: UserChange) =>
    sendJson<unknown>("PUT", `/api/admin/users/${segment(userId)}`, change),
  codexStart: () => sendJson<CodexStartReply>("POST", "/api/admin/codex/start"),
  codexStatus: () => getJson<CodexStatus>("/api/admin/codex/status"),
  codexTest: () => sendJson<CodexTestReply>("POST", "/api/admin/codex/test"),
  codexDisconnect: () => sendJson<unknown>("POST", "/api/admin/codex/disconnect"),
};

/** Players, images and links cannot carry headers, so the token travels in the query. */
export function mediaUrl(jobId: Id, name: string): string {
  return `${serverBase()}/api/media/${segment(jobId)}/${name}?token=${encodeURIComponent(getToken())}`;
}

/** The text to show for a failed operation: its message, or the error itself when that is empty. */
export function errorText(err: unknown): string {
  return (err instanceof Error && err.message) || String(err);
}
