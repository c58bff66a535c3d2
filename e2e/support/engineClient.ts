import { readFile } from "node:fs/promises";
import { basename } from "node:path";

/** A creator acting on the engine outside the page under test: another device, or the test reading a record. */
export interface EngineClient {
  token: string;
  call: <T = unknown>(method: string, path: string, body?: unknown) => Promise<T>;
  /** starts processing of one file with the default template and target; answers the new jobs */
  upload: (file: string) => Promise<Array<{ id: string; title: string }>>;
}

async function send<T>(base: string, token: string, method: string, path: string, body?: unknown): Promise<T> {
  const answer = await fetch(`${base}${path}`, {
    method,
    headers: {
      ...(token ? { Authorization: `Bearer ${token}` } : {}),
      ...(body === undefined ? {} : { "Content-Type": "application/json" }),
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await answer.text();
  if (!answer.ok) throw new Error(`${method} ${path} answered ${answer.status}: ${text}`);
  return JSON.parse(text) as T;
}

async function uploadFile(base: string, token: string, file: string): Promise<Array<{ id: string; title: string }>> {
  const form = new FormData();
  form.append("files", new Blob([await readFile(file)]), basename(file));
  for (const [name, value] of [["template_id", "youtube_longform"], ["prompt", ""], ["output_target", "youtube"], ["project_id", ""], ["thumb_style", ""]]) {
    form.append(name, value);
  }
  const answer = await fetch(`${base}/api/jobs`, { method: "POST", headers: { Authorization: `Bearer ${token}` }, body: form });
  const text = await answer.text();
  if (!answer.ok) throw new Error(`POST /api/jobs answered ${answer.status}: ${text}`);
  return (JSON.parse(text) as { jobs: Array<{ id: string; title: string }> }).jobs;
}

function client(base: string, token: string): EngineClient {
  return { token, call: (method, path, body) => send(base, token, method, path, body), upload: (file) => uploadFile(base, token, file) };
}

/** Signs in over the API, as a second browser or device of the same person would. */
export async function signIn(base: string, email: string, password: string): Promise<EngineClient> {
  const { token } = await send<{ token: string }>(base, "", "POST", "/api/auth/login", { email, password });
  return client(base, token);
}

/** Registers an account over the API, for the accounts whose sign-up is not the story being told. */
export async function registerAccount(base: string, email: string, password: string, name: string): Promise<EngineClient> {
  const { token } = await send<{ token: string }>(base, "", "POST", "/api/auth/register", { email, password, name });
  return client(base, token);
}
