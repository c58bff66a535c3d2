import type { IncomingMessage } from "node:http";
import { readJsonBody, sendJson, type Handler } from "./support/server";

interface StoredUser {
  id: number;
  email: string;
  name: string;
  role: "admin" | "user";
  jobs_count: number;
  minutes_used: number;
  minutes_limit: number;
}

export const CURRENT_PASSWORD = "current-password";

/**
 * A stand-in for the processing server with one signed-in administrator: the account's password and
 * memories, the platform settings, the users and the Codex connection, each kept and changed in memory.
 * `requests` records "METHOD /path" in order and `bodies` what each change sent.
 */
export function accountApi(token: string, codexSignInUrl: () => string) {
  const requests: string[] = [];
  const bodies: Record<string, unknown[]> = {};
  let password = CURRENT_PASSWORD;
  let codexConnected = false;
  let memories = [
    { id: 1, content: "Паузи довші за 0,6 с вирізати", project_id: null, kind: "style" },
    { id: 2, content: "У подкасті «Ранок» інтро без музики", project_id: 4, kind: "preference" },
  ];
  let settings: Record<string, unknown> = { openai_api_key: "sk-…7Fq", image_model: "gpt-image-2", workers: 2 };
  const users: StoredUser[] = [
    { id: 1, email: "marta@studio.ua", name: "Марта", role: "admin", jobs_count: 12, minutes_used: 42, minutes_limit: 120 },
    { id: 2, email: "ivan@studio.ua", name: "", role: "user", jobs_count: 3, minutes_used: 95.5, minutes_limit: 90 },
  ];

  function authorised(req: IncomingMessage) {
    return req.headers.authorization === `Bearer ${token}`;
  }

  async function received(route: string, req: IncomingMessage) {
    const body = await readJsonBody(req);
    (bodies[route] ??= []).push(body);
    return body;
  }

  const handler: Handler = async (req, res) => {
    const { pathname } = new URL(req.url ?? "/", "http://x");
    const route = `${req.method} ${pathname}`;
    requests.push(route);
    if (!authorised(req)) return sendJson(res, 401, { detail: "Потрібен вхід" });

    const userChange = /^PUT \/api\/admin\/users\/(\d+)$/.exec(route);
    if (userChange) {
      const target = users.find((u) => u.id === Number(userChange[1]));
      const change = await received(route, req);
      if (!target) return sendJson(res, 404, { detail: "Користувача не знайдено" });
      Object.assign(target, change);
      return sendJson(res, 200, { ok: true });
    }
    const memory = /^DELETE \/api\/memories\/(\d+)$/.exec(route);
    if (memory) {
      memories = memories.filter((m) => m.id !== Number(memory[1]));
      return sendJson(res, 200, { ok: true });
    }

    switch (route) {
      case "GET /api/auth/me": {
        const me = users[0];
        return sendJson(res, 200, {
          user: { email: me.email, name: me.name, role: me.role },
          usage: { minutes_used: me.minutes_used, minutes_limit: me.minutes_limit },
        });
      }
      case "GET /api/jobs":
        return sendJson(res, 200, []);
      case "POST /api/auth/password": {
        const change = await received(route, req);
        if (change.current !== password) return sendJson(res, 400, { detail: "Поточний пароль невірний" });
        password = String(change.new);
        return sendJson(res, 200, { ok: true });
      }
      case "GET /api/memories":
        return sendJson(res, 200, memories);
      case "GET /api/admin/settings":
        return sendJson(res, 200, settings);
      case "PUT /api/admin/settings":
        settings = { ...settings, ...(await received(route, req)) };
        return sendJson(res, 200, { ok: true });
      case "GET /api/admin/users":
        return sendJson(res, 200, users);
      case "GET /api/admin/codex/status":
        return sendJson(res, 200, { connected: codexConnected, email: codexConnected ? "owner@chatgpt.example" : "" });
      case "POST /api/admin/codex/start":
        // The sign-in itself happens on the provider's page; here it completes as soon as the page is asked for.
        codexConnected = true;
        return sendJson(res, 200, { url: codexSignInUrl() });
      case "POST /api/admin/codex/test":
        return sendJson(res, 200, { ok: true, model: "gpt-5-codex", reply: "Так, працюю." });
      case "POST /api/admin/codex/disconnect":
        codexConnected = false;
        return sendJson(res, 200, { ok: true });
      default:
        return sendJson(res, 404, { detail: "Не знайдено" });
    }
  };

  return { handler, requests, bodies, currentPassword: () => password };
}
