import type { IncomingMessage } from "node:http";
import { readJsonBody, sendJson, type Handler } from "./support/server";

export interface UploadPart {
  name: string;
  /** Text parts carry their value; file parts their file name and content. */
  value: string;
  file?: { name: string; content: string };
}

interface FakeJob {
  id: string;
  title: string;
  source_filename: string;
  status: string;
  stage?: string;
  message?: string;
  progress?: number;
  error?: string;
  duration_sec?: number;
  final_duration_sec?: number;
}

/** The course a job takes on the job page, one entry per poll; the last one repeats. */
const FIRST_RUN: Array<Partial<FakeJob>> = [
  { status: "queued", stage: "queued", message: "У черзі на обробку", progress: 0 },
  { status: "transcribing", stage: "transcribing", message: "Розпізнаю мову", progress: 30 },
  {
    status: "failed",
    stage: "rendering",
    error: ["Рендер зупинився", "ffmpeg: кадр 1", "кадр 2", "кадр 3", "кадр 4", "кадр 5", "кадр 6", "кадр 7"].join("\n"),
  },
];
const SECOND_RUN: Array<Partial<FakeJob>> = [
  { status: "rendering", stage: "rendering", message: "Рендерю фінальне відео", progress: 80, error: "" },
  { status: "completed", stage: "completed", message: "", progress: 100, duration_sec: 3725, final_duration_sec: 3600 },
];

async function readUpload(req: IncomingMessage): Promise<UploadPart[]> {
  const chunks: Buffer[] = [];
  for await (const chunk of req) chunks.push(chunk as Buffer);
  // The platform's own multipart reader, so the browser's encoding is checked by a real parser.
  const form = await new Request("http://upload", {
    method: "POST",
    headers: { "content-type": String(req.headers["content-type"]) },
    body: Buffer.concat(chunks),
  }).formData();
  const parts: UploadPart[] = [];
  for (const [name, value] of form.entries()) {
    if (typeof value === "string") parts.push({ name, value });
    else parts.push({ name, value: "", file: { name: value.name, content: await value.text() } });
  }
  return parts;
}

/**
 * A stand-in for the processing server for the dashboard, the upload form and the job page:
 * an upload creates one job per file; the first job then runs, fails, and completes after a retry.
 */
export function workspaceApi(token: string) {
  const jobs: FakeJob[] = [];
  const uploads: UploadPart[][] = [];
  const createdProjects: unknown[] = [];
  const actions: string[] = [];
  const course = new Map<string, Array<Partial<FakeJob>>>();

  function advance(job: FakeJob) {
    const steps = course.get(job.id);
    if (!steps) return;
    Object.assign(job, steps.length > 1 ? steps.shift() : steps[0]);
  }

  const handler: Handler = async (req, res) => {
    const { pathname } = new URL(req.url ?? "/", "http://x");
    const route = `${req.method} ${pathname}`;
    if (req.headers.authorization !== `Bearer ${token}`) return sendJson(res, 401, { detail: "Потрібен вхід" });

    const action = /^POST \/api\/jobs\/([^/]+)\/(cancel|retry)$/.exec(route);
    if (action) {
      actions.push(route);
      if (action[2] === "retry") course.set(decodeURIComponent(action[1]), [...SECOND_RUN]);
      return sendJson(res, 200, { ok: true });
    }
    const one = /^(GET|DELETE) \/api\/jobs\/([^/]+)$/.exec(route);
    if (one) {
      const id = decodeURIComponent(one[2]);
      const job = jobs.find((j) => j.id === id);
      if (!job) return sendJson(res, 404, { detail: "Обробку не знайдено" });
      if (one[1] === "DELETE") {
        actions.push(route);
        jobs.splice(jobs.indexOf(job), 1);
        return sendJson(res, 200, { ok: true });
      }
      advance(job);
      return sendJson(res, 200, job);
    }

    switch (route) {
      case "GET /api/auth/me":
        return sendJson(res, 200, {
          user: { email: "taras@studio.ua", name: "Тарас", role: "user" },
          usage: { minutes_used: 5, minutes_limit: 600 },
        });
      case "GET /api/jobs":
        return sendJson(res, 200, jobs);
      case "GET /api/templates":
        return sendJson(res, 200, [
          { id: "youtube_longform", name: "YouTube long", tagline: "довге відео", description: "Монтаж без пауз." },
          { id: "podcast", name: "Подкаст", tagline: "лише звук", description: "Чистий голос і глави." },
        ]);
      case "GET /api/projects":
        return sendJson(res, 200, [{ id: 3, name: "Канал" }]);
      case "POST /api/projects": {
        const body = await readJsonBody(req);
        createdProjects.push(body);
        return sendJson(res, 200, { id: "p-new", name: body.name });
      }
      case "POST /api/jobs": {
        const parts = await readUpload(req);
        uploads.push(parts);
        for (const part of parts.filter((p) => p.name === "files")) {
          const id = `j${jobs.length + 1}`;
          jobs.push({ id, title: "", source_filename: part.file!.name, status: "uploaded", progress: 0 });
          course.set(id, [...FIRST_RUN]);
        }
        return sendJson(res, 200, { jobs: jobs.map((j) => j.id) });
      }
      case "GET /api/jobs/j1/agent":
        return sendJson(res, 200, []);
      default:
        return sendJson(res, 404, { detail: "Не знайдено" });
    }
  };

  return { handler, jobs, uploads, createdProjects, actions };
}
