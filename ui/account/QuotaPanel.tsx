import type { Me } from "../core/records";
import { usagePercent } from "../core/usage";

export function QuotaPanel({ me }: { me: Me }) {
  const { user, usage } = me;
  return (
    <div className="panel">
      <div className="row between">
        <div>
          <div style={{ fontFamily: "var(--serif)", fontSize: 20 }}>{user.email}</div>
          <div className="small muted" style={{ marginTop: 4 }}>
            {user.name || "—"}
            {" · роль: "}
            {user.role === "admin" ? "адміністратор" : "користувач"}
          </div>
        </div>
        <div className="stat" style={{ padding: 0, textAlign: "right" }}>
          <div className="value">
            {usage.minutes_used}
            <span style={{ fontSize: 16, color: "var(--muted)" }}>
              {" / "}
              {usage.minutes_limit}
              {" хв"}
            </span>
          </div>
          <div className="label">використано цього місяця</div>
        </div>
      </div>
      <div className="progress-track" style={{ marginTop: 18 }}>
        <div className="progress-fill" style={{ width: `${usagePercent(usage)}%` }} />
      </div>
      <p className="small muted mt">
        Усі AI-сервіси (транскрипція, монтаж, metadata, обкладинки) вже включені в підписку — жодних власних ключів не
        потрібно. Ліміти встановлює адміністратор.
      </p>
    </div>
  );
}
