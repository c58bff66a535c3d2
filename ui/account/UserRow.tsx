import type { FocusEvent } from "react";
import type { AdminUser, UserChange } from "../core/records";
import { leadingInteger } from "./leadingInteger";

export interface UserRowProps {
  user: AdminUser;
  onChange: (change: UserChange) => void;
}

export function UserRow({ user, onChange }: UserRowProps) {
  function commitLimit(event: FocusEvent<HTMLInputElement>) {
    const limit = leadingInteger(event.currentTarget.value);
    if (limit !== null && limit !== Number(user.minutes_limit)) onChange({ minutes_limit: limit });
  }

  return (
    <div className="segment-row" style={{ gap: 18 }}>
      <div style={{ flex: 1, minWidth: 0 }}>
        {user.email}
        <div className="small" style={{ color: "var(--faint)" }}>
          {user.name || "—"}
          {" · "}
          {user.jobs_count}
          {" обробок · "}
          {user.minutes_used}
          {" хв цього місяця"}
        </div>
      </div>
      <span className={user.role === "admin" ? "status-chip working" : "status-chip"}>{user.role}</span>
      <div className="row" style={{ gap: 8 }}>
        {/* Filled once: the field keeps what the administrator typed after the list reloads. */}
        <input
          type="text"
          aria-label="Ліміт хвилин"
          defaultValue={String(user.minutes_limit ?? "")}
          onBlur={commitLimit}
          style={{ width: 78, textAlign: "center", padding: "7px 8px" }}
        />
        <span className="small muted">хв/міс</span>
      </div>
      <select
        aria-label="Роль"
        value={user.role}
        onChange={(e) => onChange({ role: e.target.value === "admin" ? "admin" : "user" })}
        style={{ width: 110, padding: "7px 8px" }}
      >
        <option value="user">user</option>
        <option value="admin">admin</option>
      </select>
    </div>
  );
}
