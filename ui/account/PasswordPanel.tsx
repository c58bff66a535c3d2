import { useState } from "react";
import { api, errorText } from "../core/api";

const MIN_NEW_PASSWORD_LENGTH = 8;

interface Message {
  ok: boolean;
  text: string;
}

export function PasswordPanel() {
  const [current, setCurrent] = useState("");
  const [next, setNext] = useState("");
  const [message, setMessage] = useState<Message | null>(null);

  // Counted in characters, so a letter outside the basic plane is one, not two.
  const canChange = current !== "" && Array.from(next).length >= MIN_NEW_PASSWORD_LENGTH;

  async function change() {
    setMessage(null);
    try {
      await api.changePassword(current, next);
      setMessage({ ok: true, text: "Пароль змінено ✓" });
      setCurrent("");
      setNext("");
    } catch (error) {
      setMessage({ ok: false, text: errorText(error) });
    }
  }

  return (
    <div className="panel">
      <div className="row" style={{ gap: 18, flexWrap: "wrap", alignItems: "flex-end" }}>
        <label className="field" style={{ width: 240, marginBottom: 0 }}>
          <span className="lbl">Поточний пароль</span>
          <input
            type="password"
            autoComplete="current-password"
            value={current}
            onChange={(e) => setCurrent(e.target.value)}
          />
        </label>
        <label className="field" style={{ width: 240, marginBottom: 0 }}>
          <span className="lbl">Новий пароль (8+)</span>
          <input type="password" autoComplete="new-password" value={next} onChange={(e) => setNext(e.target.value)} />
        </label>
        <button type="button" className="btn" disabled={!canChange} onClick={change}>
          Змінити
        </button>
      </div>
      {message && (
        <p className="small mt" style={{ color: message.ok ? "var(--ok)" : "var(--danger)" }}>
          {message.text}
        </p>
      )}
    </div>
  );
}
