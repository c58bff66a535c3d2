import { useCallback, useEffect, useState } from "react";
import { api } from "../core/api";
import type { AdminUser, CodexStatus, Id, Settings, UserChange } from "../core/records";
import { CodexPanel } from "./CodexPanel";
import { SettingsPanel } from "./SettingsPanel";
import { UserRow } from "./UserRow";

const NOT_CONNECTED: CodexStatus = { connected: false, email: "" };

function ignore() {}

export function AdminPage() {
  const [mounted, setMounted] = useState(false);
  const [settings, setSettings] = useState<Settings>({});
  const [users, setUsers] = useState<AdminUser[]>([]);
  const [codex, setCodex] = useState<CodexStatus>(NOT_CONNECTED);

  const reloadUsers = useCallback(() => {
    api.adminUsers().then(setUsers, ignore);
  }, []);

  const load = useCallback(() => {
    api.adminSettings().then(setSettings, ignore);
    reloadUsers();
    api.codexStatus().then(setCodex, ignore);
  }, [reloadUsers]);

  useEffect(() => {
    load();
    setMounted(true);
  }, [load]);

  const editSetting = useCallback((key: string, value: string) => {
    setSettings((current) => ({ ...current, [key]: value }));
  }, []);

  function updateUser(id: Id, change: UserChange) {
    api.adminUpdateUser(id, change).then(reloadUsers, ignore);
  }

  if (!mounted) return <p className="muted">Завантаження…</p>;

  return (
    <div style={{ maxWidth: 860 }}>
      <div className="kicker">Керування платформою</div>
      <h1 className="display">Адмін-кабінет</h1>
      <p className="sub">
        Усі підключення й підписки проходять через вас: ключі провайдерів єдині на платформу, користувачі отримують
        сервіс за лімітами, які ви встановлюєте.
      </p>

      <h2 className="section">LLM через підписку — OpenAI Codex</h2>
      <CodexPanel status={codex} onDisconnected={load} />

      <h2 className="section">Ключі провайдерів (fallback / медіа)</h2>
      <SettingsPanel settings={settings} onEdit={editSetting} onSaved={load} />

      <h2 className="section">Користувачі та ліміти</h2>
      <div className="panel" style={{ padding: "8px 10px" }}>
        {users.map((user) => (
          <UserRow key={user.id} user={user} onChange={(change) => updateUser(user.id, change)} />
        ))}
      </div>
    </div>
  );
}
