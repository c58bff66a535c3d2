import { useState, type FormEvent } from "react";
import {
  DEFAULT_SERVER_URL,
  IN_DESKTOP_SHELL,
  api,
  errorText,
  saveServerUrl,
  serverUrlForForm,
  setToken,
} from "./api";

type Mode = "login" | "register";

export interface AuthScreenProps {
  /** The frame's session check; resolves to whether it found a signed-in user. */
  onLoggedIn: () => Promise<boolean>;
}

export function AuthScreen({ onLoggedIn }: AuthScreenProps) {
  const [mode, setMode] = useState<Mode>("login");
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [name, setName] = useState("");
  const [serverUrl, setServerUrl] = useState(serverUrlForForm);
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (busy) return;
    setBusy(true);
    setError("");
    if (IN_DESKTOP_SHELL) saveServerUrl(serverUrl);
    try {
      const reply = mode === "login" ? await api.login(email, password) : await api.register(email, password, name);
      setToken(reply.token);
    } catch (err) {
      setError(errorText(err));
      setBusy(false);
      return;
    }
    // On success the frame replaces this screen; still being here means the new session did not open.
    if (!(await onLoggedIn())) {
      setError("Сервер прийняв вхід, але не відкрив сеанс. Спробуйте ще раз.");
      setBusy(false);
    }
  }

  return (
    <div className="auth-screen">
      <div className="auth-card">
        <div className="wordmark" style={{ textAlign: "center", fontSize: 28 }}>
          VELMORA<small>video studio</small>
        </div>
        <p className="muted small" style={{ textAlign: "center", marginTop: 18, marginBottom: 30 }}>
          AI-станція обробки відео: звук, монтаж, субтитри,
          <br />
          publishing package — за вас.
        </p>

        <div className="auth-tabs">
          <button type="button" className={mode === "login" ? "active" : undefined} onClick={() => setMode("login")}>
            Вхід
          </button>
          <button
            type="button"
            className={mode === "register" ? "active" : undefined}
            onClick={() => setMode("register")}
          >
            Реєстрація
          </button>
        </div>

        <form onSubmit={submit}>
          {mode === "register" && (
            <label className="field">
              <span className="lbl">Ім'я</span>
              <input type="text" placeholder="Як до вас звертатися" value={name} onChange={(e) => setName(e.target.value)} />
            </label>
          )}
          <label className="field">
            <span className="lbl">Email</span>
            <input
              type="text"
              placeholder="you@example.com"
              autoComplete="username"
              value={email}
              onChange={(e) => setEmail(e.target.value)}
            />
          </label>
          <label className="field">
            <span className="lbl">Пароль</span>
            <input
              type="password"
              placeholder="Мінімум 8 символів"
              autoComplete="current-password"
              value={password}
              onChange={(e) => setPassword(e.target.value)}
            />
          </label>
          {IN_DESKTOP_SHELL && (
            <label className="field">
              <span className="lbl">Сервер обробки</span>
              <input
                type="text"
                placeholder={DEFAULT_SERVER_URL}
                value={serverUrl}
                onChange={(e) => setServerUrl(e.target.value)}
              />
              <span className="small" style={{ display: "block", color: "var(--faint)", marginTop: 6 }}>
                Для тесту — локальний рушій; у продакшні — адреса хмарного сервера.
              </span>
            </label>
          )}
          {error && (
            <div className="small" role="alert" style={{ color: "var(--danger)", marginBottom: 14 }}>
              {error}
            </div>
          )}
          <button type="submit" className="btn primary" disabled={busy} style={{ width: "100%", justifyContent: "center" }}>
            {busy ? "Зачекайте…" : mode === "login" ? "Увійти" : "Створити акаунт"}
          </button>
        </form>

        {mode === "register" && (
          <p className="small" style={{ color: "var(--faint)", textAlign: "center", marginTop: 16 }}>
            Перший зареєстрований користувач стає адміністратором.
          </p>
        )}
      </div>
    </div>
  );
}
