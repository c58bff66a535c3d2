import { readJsonBody, sendJson, type Handler } from "./support/server";

interface Segment {
  id: string;
  start: number;
  end: number;
  label: string;
  restored?: boolean;
}

// A 1×1 PNG, so that frames really load through their token-carrying addresses.
const PIXEL = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNk+A8AAQUBAScY42YAAAAASUVORK5CYII=",
  "base64",
);

export const CHAPTERS_TEXT = "0:00 Вступ\n1:15 Звук\n12:30 Фінал";

/**
 * A stand-in for the processing server holding one finished job "7": the agent restores "s1",
 * a re-render answers two polls in progress and then completes with exactly the listed restores.
 */
export function resultsApi(token: string) {
  const requests: string[] = [];
  const rerenderBodies: unknown[] = [];
  let pollsInProgress = 0;
  const segments: Segment[] = [
    { id: "s1", start: 60, end: 90, label: "Довга пауза" },
    { id: "s2", start: 300, end: 300.1, label: "Клац" },
    { id: "s3", start: 400, end: 430, label: "Жарт", restored: true },
    { id: "s4", start: 405, end: 415, label: "Кашель" },
  ];
  const history = Array.from({ length: 12 }, (_, i) => ({
    id: i + 1,
    role: i % 2 ? "assistant" : "user",
    content: `Повідомлення ${i + 1}`,
    created_at: "2026-12-01T10:00:00Z",
  }));

  const job = () => ({
    id: "7",
    title: "Подкаст №12",
    source_filename: "raw.mov",
    status: pollsInProgress > 0 ? "rendering" : "completed",
    stage: pollsInProgress > 0 ? "rendering" : "completed",
    message: "Рендерю",
    progress: 40,
    output_target: "youtube",
    edit_plan: { segments: segments.map((s) => ({ ...s })) },
    result: {
      original_duration: 600,
      final_duration: 540,
      seconds_removed: 60.1,
      counts: { pause: 2, filler: 1 },
      thumbnails: ["thumbs/1.png"],
      quality: [{ ok: true, check: "Гучність", detail: "-14 LUFS" }],
    },
    metadata: {
      generated_by: "local",
      recommended_title: "Подкаст за годину",
      titles: ["Подкаст за годину"],
      description: "Опис",
      chapters: [
        { time: 0, title: "Вступ" },
        { time: 75, title: "Звук" },
        { time: 750, title: "Фінал" },
      ],
      tags: [],
      hashtags: [],
      thumbnail_concepts: [],
      recommendation_fit_score: 80,
      retention_risk_score: 20,
      growth_notes: [],
      policy_risks: [],
      shorts_ideas: [],
    },
  });

  const handler: Handler = async (req, res) => {
    const url = new URL(req.url ?? "/", "http://x");
    const route = `${req.method} ${url.pathname}`;
    requests.push(route);
    if (url.pathname.startsWith("/api/media/")) {
      if (url.searchParams.get("token") !== token) return sendJson(res, 401, { detail: "Потрібен вхід" });
      if (url.pathname === "/api/media/7/thumbs/1.png") return void res.writeHead(200, { "Content-Type": "image/png" }).end(PIXEL);
      return sendJson(res, 404, { detail: "Файл не знайдено" });
    }
    if (req.headers.authorization !== `Bearer ${token}`) return sendJson(res, 401, { detail: "Потрібен вхід" });
    switch (route) {
      case "GET /api/auth/me":
        return sendJson(res, 200, {
          user: { email: "olena@studio.ua", name: "Олена", role: "user" },
          usage: { minutes_used: 10, minutes_limit: 120 },
        });
      case "GET /api/jobs/7": {
        const body = job();
        if (pollsInProgress > 0) pollsInProgress -= 1;
        return sendJson(res, 200, body);
      }
      case "GET /api/jobs/7/agent":
        return sendJson(res, 200, history);
      case "POST /api/jobs/7/agent":
        await readJsonBody(req);
        segments[0].restored = true;
        return sendJson(res, 200, { reply: "Повернув довгу паузу", applied: ["restore_segments"] });
      case "POST /api/jobs/7/rerender": {
        const body = await readJsonBody(req);
        rerenderBodies.push(body);
        const wanted = new Set(body.restored_segment_ids as string[]);
        for (const s of segments) s.restored = wanted.has(s.id);
        pollsInProgress = 2;
        return sendJson(res, 200, { ok: true });
      }
      default:
        return sendJson(res, 404, { detail: "Не знайдено" });
    }
  };

  return { handler, requests, rerenderBodies };
}
