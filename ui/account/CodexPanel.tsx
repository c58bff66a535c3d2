import { useState } from "react";
import { api, errorText } from "../core/api";
import type { CodexStatus, CodexTestReply } from "../core/records";

export interface CodexPanelProps {
  status: CodexStatus;
  onDisconnected: () => void;
}

function testResultText(reply: CodexTestReply): string {
  return reply.ok ? `✓ Працює · модель ${reply.model} · відповідь: «${reply.reply}»` : `✗ ${reply.error}`;
}

/** The sign-in address comes from the server; only a web page may open, never a script address. */
function isWebAddress(url: unknown): url is string {
  if (typeof url !== "string") return false;
  try {
    const { protocol } = new URL(url);
    return protocol === "https:" || protocol === "http:";
  } catch {
    return false;
  }
}

async function connect() {
  try {
    const { url } = await api.codexStart();
    if (isWebAddress(url)) window.open(url, "_blank", "noopener");
  } catch {
    // A failed start opens nothing; the administrator may click again.
  }
}

export function CodexPanel({ status, onDisconnected }: CodexPanelProps) {
  const [testResult, setTestResult] = useState("");
  const [testing, setTesting] = useState(false);

  async function test() {
    setTesting(true);
    setTestResult("");
    try {
      setTestResult(testResultText(await api.codexTest()));
    } catch (error) {
      setTestResult(`✗ ${errorText(error)}`);
    }
    setTesting(false);
  }

  function disconnect() {
    api.codexDisconnect().then(onDisconnected, () => {});
  }

  if (!status.connected) {
    return (
      <div className="panel">
        <div className="row between">
          <p className="small muted" style={{ maxWidth: 420 }}>
            Увійдіть своїм ChatGPT-акаунтом (OAuth Codex) — LLM-задачі виконуватимуться в рахунок підписки, без витрат
            API-токенів.
          </p>
          <button type="button" className="btn primary" onClick={connect}>
            Підключити ChatGPT
          </button>
        </div>
      </div>
    );
  }

  return (
    <div className="panel">
      <div className="row between">
        <div>
          <span style={{ color: "var(--ok)" }}>✦ Підключено</span>
          <span className="muted small" style={{ marginLeft: 10 }}>
            {status.email}
          </span>
          <p className="small muted mt">LLM-запити йдуть через ChatGPT-підписку (Codex), а не через API-токени.</p>
        </div>
        <div className="row" style={{ gap: 8 }}>
          <button type="button" className="btn sm" disabled={testing} onClick={test}>
            {testing ? "Перевіряю…" : "Перевірити з'єднання"}
          </button>
          <button type="button" className="btn danger sm" onClick={disconnect}>
            Відключити
          </button>
        </div>
      </div>
      {testResult && (
        <p className="small mt" style={{ color: testResult.startsWith("✓") ? "var(--ok)" : "var(--danger)" }}>
          {testResult}
        </p>
      )}
    </div>
  );
}
