import { randomBytes } from "node:crypto";
import type { IncomingMessage, ServerResponse } from "node:http";
import { readJsonBody, sendJson, type Handler } from "./support/server";

interface Account {
  email: string;
  password: string;
  name: string;
  role: "admin" | "user";
}

/**
 * A small stand-in for the processing server: accounts, sessions and empty job lists, with the
 * real paths, bodies, statuses and error shape. `requests` records "METHOD /path" in order.
 */
export function fakeApi() {
  const accounts = new Map<string, Account>();
  const sessions = new Map<string, Account>();
  const requests: string[] = [];

  function signedIn(req: IncomingMessage): Account | undefined {
    const header = req.headers.authorization ?? "";
    return header.startsWith("Bearer ") ? sessions.get(header.slice("Bearer ".length)) : undefined;
  }

  function openSession(res: ServerResponse, account: Account) {
    const token = randomBytes(24).toString("base64url");
    sessions.set(token, account);
    sendJson(res, 200, { token });
  }

  const handler: Handler = async (req, res) => {
    // Inside the desktop shell the page's origin is not the server's.
    res.setHeader("Access-Control-Allow-Origin", "*");
    res.setHeader("Access-Control-Allow-Headers", "Authorization, Content-Type");
    res.setHeader("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE");
    if (req.method === "OPTIONS") return void res.writeHead(204).end();

    const { pathname } = new URL(req.url ?? "/", "http://x");
    const route = `${req.method} ${pathname}`;
    requests.push(route);

    if (route === "POST /api/auth/register") {
      const { email, password, name } = await readJsonBody(req);
      if (typeof email !== "string" || !email.includes("@")) return sendJson(res, 400, { detail: "Вкажіть email" });
      if (typeof password !== "string" || password.length < 8) return sendJson(res, 400, { detail: "Пароль коротший за 8 символів" });
      if (accounts.has(email)) return sendJson(res, 409, { detail: "Такий email уже зареєстровано" });
      const account: Account = { email, password, name: String(name ?? ""), role: accounts.size === 0 ? "admin" : "user" };
      accounts.set(email, account);
      return openSession(res, account);
    }
    if (route === "POST /api/auth/login") {
      const { email, password } = await readJsonBody(req);
      const account = accounts.get(String(email));
      if (!account || account.password !== password) return sendJson(res, 400, { detail: "Невірний email або пароль" });
      return openSession(res, account);
    }

    const account = signedIn(req);
    if (!account) return sendJson(res, 401, { detail: "Потрібен вхід" });
    switch (route) {
      case "GET /api/auth/me":
        return sendJson(res, 200, {
          user: { email: account.email, name: account.name, role: account.role },
          usage: { minutes_used: 42, minutes_limit: 120 },
        });
      case "GET /api/jobs":
      case "GET /api/projects":
        return sendJson(res, 200, []);
      case "GET /api/templates":
        return sendJson(res, 200, [
          { id: "youtube_longform", name: "YouTube", tagline: "довге відео", description: "Чистий звук і монтаж без пауз." },
        ]);
      default:
        return sendJson(res, 404, { detail: "Не знайдено" });
    }
  };

  return { handler, requests };
}
