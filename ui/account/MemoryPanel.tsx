import type { Id, Memory } from "../core/records";

export interface MemoryPanelProps {
  memories: readonly Memory[];
  onDelete: (id: Id) => void;
}

function belongsToProject(memory: Memory): boolean {
  return memory.project_id !== undefined && memory.project_id !== null && memory.project_id !== "";
}

export function MemoryPanel({ memories, onDelete }: MemoryPanelProps) {
  return (
    <div className="panel">
      <p className="small muted" style={{ marginBottom: 14 }}>
        Що система запам'ятала про ваш стиль. Ці знання застосовуються до кожної нової обробки — між проєктами
        також. Непотрібне можна видалити.
      </p>
      {memories.length === 0 ? (
        <p className="small" style={{ color: "var(--faint)" }}>
          Поки порожньо. Пам'ять наповнюється з ваших правок і розмов з агентом.
        </p>
      ) : (
        memories.map((memory) => (
          <div key={memory.id} className="check-row" style={{ alignItems: "flex-start" }}>
            <span className="check-dot ok" style={{ marginTop: 7 }} />
            <div style={{ flex: 1 }}>
              {memory.content}
              <div className="small" style={{ color: "var(--faint)" }}>
                {belongsToProject(memory) ? "проєктна" : "загальна"}
                {" · "}
                {memory.kind}
              </div>
            </div>
            <button type="button" className="btn ghost sm danger" onClick={() => onDelete(memory.id)}>
              ✕
            </button>
          </div>
        ))
      )}
    </div>
  );
}
