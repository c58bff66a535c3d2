import { useEffect, useRef, useState } from "react";
import type { AgentMessage, Id } from "../../core/records";
import { api, errorText } from "../../core/api";

export interface AgentChatProps {
  jobId: Id;
  onActionApplied: () => void;
}

export function AgentChat({ jobId, onActionApplied }: AgentChatProps) {
  const [messages, setMessages] = useState<AgentMessage[]>([]);
  const [input, setInput] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const sending = useRef(false);
  const end = useRef<HTMLDivElement>(null);

  useEffect(() => {
    let current = true;
    api
      .agentHistory(jobId)
      .then((history) => {
        if (current) setMessages(history);
      })
      .catch(() => {});
    return () => {
      current = false;
    };
  }, [jobId]);

  useEffect(() => {
    // Not every engine scrolls elements (jsdom has no scrollIntoView).
    end.current?.scrollIntoView?.({ behavior: "smooth" });
  }, [messages.length]);

  const send = async () => {
    const text = input.trim();
    if (!text || sending.current) return;
    sending.current = true;
    setBusy(true);
    setError("");
    setMessages((list) => [...list, { id: "tmp", role: "user", content: text, actions: [], created_at: "" }]);
    setInput("");
    try {
      const answer = await api.agentSend(jobId, text);
      const applied = answer.applied ?? [];
      setMessages((list) => [
        ...list,
        { id: "tmp2", role: "assistant", content: answer.reply, actions: applied.map((type) => ({ type })), created_at: "" },
      ]);
      if (applied.length > 0) onActionApplied();
    } catch (err) {
      setError(errorText(err));
    } finally {
      sending.current = false;
      setBusy(false);
    }
  };

  return (
    <div className="panel agent-chat">
      <div className="kicker" style={{ marginBottom: 4 }}>
        AI-монтажер
      </div>
      <p className="small muted" style={{ marginBottom: 14 }}>
        Скажіть, що доробити — поверну вирізане, зміню агресивність монтажу, перепишу metadata і перерендерю.
      </p>
      <div className="chat-scroll">
        {messages.length === 0 && (
          <p className="small" style={{ color: "var(--faint)" }}>
            Наприклад: «Поверни паузу на 25-й секунді», «Зроби монтаж делікатнішим», «Перепиши title під пошук, згадай бренд».
          </p>
        )}
        {messages.map((message, i) => (
          <div key={i} className={`chat-msg ${message.role}`}>
            <div className="bubble">
              {message.content}
              {message.actions && message.actions.length > 0 && (
                <div className="chat-actions">
                  {message.actions.map((action, j) => (
                    <span key={j} className="tag-chip">
                      ⚙ {action.type}
                    </span>
                  ))}
                </div>
              )}
            </div>
          </div>
        ))}
        <div ref={end} />
      </div>
      {error && (
        <p className="small" style={{ color: "var(--danger)" }}>
          {error}
        </p>
      )}
      <div className="row" style={{ marginTop: 12 }}>
        <input
          type="text"
          placeholder="Що доробити?"
          value={input}
          disabled={busy}
          onChange={(e) => setInput(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter" && !e.nativeEvent.isComposing) void send();
          }}
        />
        <button type="button" className="btn primary" disabled={busy || !input.trim()} onClick={() => void send()}>
          {busy ? "…" : "→"}
        </button>
      </div>
    </div>
  );
}
