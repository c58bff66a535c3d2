import { readFile } from "node:fs/promises";
import { createServer, type IncomingMessage, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { extname, resolve, sep } from "node:path";

export type Handler = (req: IncomingMessage, res: ServerResponse) => void | Promise<void>;

export interface RunningServer {
  /** e.g. "http://127.0.0.1:41234", no trailing slash */
  url: string;
  close: () => Promise<void>;
}

/** Serves a handler on 127.0.0.1 at a port the system picks. */
export async function startServer(handler: Handler): Promise<RunningServer> {
  const server = createServer((req, res) => {
    Promise.resolve(handler(req, res)).catch((err: unknown) => {
      res.writeHead(500, { "Content-Type": "text/plain" }).end(String(err));
    });
  });
  await new Promise<void>((ready) => server.listen(0, "127.0.0.1", ready));
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}`,
    close: () =>
      new Promise<void>((done) => {
        server.closeAllConnections();
        server.close(() => done());
      }),
  };
}

const MEDIA_TYPES: Record<string, string> = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".svg": "image/svg+xml",
  ".png": "image/png",
};

/** Answers GETs from a built page folder; any path that names no file gets the host page, as the shell does. */
export function staticFiles(root: string): Handler {
  const base = resolve(root);
  return async (req, res) => {
    const path = decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname);
    const wanted = resolve(base, `.${path}`);
    const inside = wanted.startsWith(base + sep);
    const file = inside && extname(wanted) ? wanted : resolve(base, "index.html");
    try {
      const body = await readFile(file);
      res.writeHead(200, { "Content-Type": MEDIA_TYPES[extname(file)] ?? "application/octet-stream" }).end(body);
    } catch {
      res.writeHead(404, { "Content-Type": "text/plain" }).end("not found");
    }
  };
}

/** Sends "/api/…" to `api` and everything else to `pages`. */
export function withApi(api: Handler, pages: Handler): Handler {
  return (req, res) => ((req.url ?? "/").startsWith("/api/") ? api(req, res) : pages(req, res));
}

export async function readJsonBody(req: IncomingMessage): Promise<Record<string, unknown>> {
  const chunks: Buffer[] = [];
  for await (const chunk of req) chunks.push(chunk as Buffer);
  const text = Buffer.concat(chunks).toString("utf8");
  return text ? (JSON.parse(text) as Record<string, unknown>) : {};
}

export function sendJson(res: ServerResponse, status: number, body: unknown): void {
  res.writeHead(status, { "Content-Type": "application/json" }).end(JSON.stringify(body));
}
