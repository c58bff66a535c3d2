import type { ReactNode } from "react";
import { NavLink } from "react-router";
import type { Me } from "./records";
import { usagePercent } from "./usage";

export interface FrameProps {
  me: Me;
  onSignOut: () => void;
  children: ReactNode;
}

export function Frame({ me, onSignOut, children }: FrameProps) {
  const { usage, user } = me;
  return (
    <div className="shell">
      <aside className="sidebar">
        <div className="wordmark">
          VELMORA<small>video studio</small>
        </div>
        <nav className="nav">
          <NavLink to="/" end>
            Студія
          </NavLink>
          <NavLink to="/new">Нова обробка</NavLink>
          <NavLink to="/settings">Кабінет</NavLink>
          {user.role === "admin" && <NavLink to="/admin">Адмін</NavLink>}
        </nav>
        <div className="foot">
          <div className="usage-box">
            <div className="row between small" style={{ marginBottom: 6 }}>
              <span>Підписка</span>
              <span>
                {usage.minutes_used} / {usage.minutes_limit} хв
              </span>
            </div>
            <div className="progress-track">
              <div className="progress-fill" style={{ width: `${usagePercent(usage)}%` }} />
            </div>
          </div>
          <div style={{ marginTop: 14 }}>
            {user.email}
            <br />
            <a onClick={onSignOut} style={{ cursor: "pointer", color: "var(--accent)" }}>
              Вийти
            </a>
          </div>
        </div>
      </aside>
      <main className="main">{children}</main>
    </div>
  );
}
