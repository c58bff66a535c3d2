import { useEffect, useState } from "react";
import { api } from "../core/api";
import type { Id, Me, Memory } from "../core/records";
import { MemoryPanel } from "./MemoryPanel";
import { PasswordPanel } from "./PasswordPanel";
import { QuotaPanel } from "./QuotaPanel";

export interface AccountPageProps {
  me: Me;
  /** The frame's session check: reads the signed-in user again. */
  refresh: () => void;
}

export function AccountPage({ me, refresh }: AccountPageProps) {
  const [memories, setMemories] = useState<Memory[]>([]);

  // Once per showing, even if the frame hands a new `refresh`; fresh quota figures come back through `me`.
  useEffect(() => {
    api.memories().then(setMemories, () => {});
    refresh();
  }, []);

  function deleteMemory(id: Id) {
    api.deleteMemory(id).then(
      () => setMemories((current) => current.filter((memory) => memory.id !== id)),
      () => {},
    );
  }

  return (
    <div style={{ maxWidth: 680 }}>
      <div className="kicker">Ваш акаунт</div>
      <h1 className="display">Кабінет</h1>

      <h2 className="section">Підписка</h2>
      <QuotaPanel me={me} />

      <h2 className="section">Зміна пароля</h2>
      <PasswordPanel />

      <h2 className="section">Пам'ять AI-агента</h2>
      <MemoryPanel memories={memories} onDelete={deleteMemory} />
    </div>
  );
}
