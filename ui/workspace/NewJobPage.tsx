import { useEffect, useState } from "react";
import { useNavigate } from "react-router";
import { api, errorText } from "../core/api";
import type { Id, Project, Template } from "../core/records";
import { VideoDropZone } from "./VideoDropZone";

export const OUTPUT_TARGETS: readonly { id: string; label: string }[] = [
  { id: "youtube", label: "YouTube" },
  { id: "podcast", label: "Подкаст" },
  { id: "course", label: "Курс / LMS" },
  { id: "archive", label: "Чистий архів" },
];

const NEW_PROJECT = "__new__";
const DEFAULT_PROJECT_NAME = "Мій проєкт";
const NO_FILE_MESSAGE = "Файл не вибрано. Спробуйте перетягнути файл у зону або вибрати через кнопку.";

export function NewJobPage() {
  const navigate = useNavigate();
  const [templates, setTemplates] = useState<Template[]>([]);
  const [templateId, setTemplateId] = useState("youtube_longform");
  const [files, setFiles] = useState<File[]>([]);
  const [wishes, setWishes] = useState("");
  const [outputTarget, setOutputTarget] = useState("youtube");
  const [submitting, setSubmitting] = useState(false);
  const [error, setError] = useState("");
  const [projects, setProjects] = useState<Project[]>([]);
  const [projectChoice, setProjectChoice] = useState("");
  const [newProjectName, setNewProjectName] = useState("");
  const [coverStyle, setCoverStyle] = useState("");
  const [styleImage, setStyleImage] = useState<File | null>(null);

  useEffect(() => {
    let shown = true;
    api.templates().then((list) => shown && setTemplates(list), () => {});
    api.projects().then((list) => shown && setProjects(list), () => {});
    return () => {
      shown = false;
    };
  }, []);

  const addFiles = (added: File[] | null) => {
    if (added === null) return;
    if (added.length === 0) {
      setError(NO_FILE_MESSAGE);
      return;
    }
    setError("");
    setFiles((list) => [...list, ...added]);
  };

  const submit = async () => {
    if (files.length === 0) {
      setError(NO_FILE_MESSAGE);
      return;
    }
    setSubmitting(true);
    setError("");
    try {
      let projectId: Id = projectChoice;
      if (projectChoice === NEW_PROJECT) {
        projectId = (await api.createProject(newProjectName.trim() || DEFAULT_PROJECT_NAME)).id;
      }
      await api.createJobs(files, templateId, wishes, outputTarget, projectId, coverStyle, styleImage);
      navigate("/");
    } catch (err) {
      setError(errorText(err));
      setSubmitting(false);
    }
  };

  const submitLabel = submitting
    ? "Завантажую…"
    : files.length > 1
      ? `Запустити обробку (${files.length})`
      : "Запустити обробку";

  return (
    <>
      <div className="kicker">Три кроки до готового відео</div>
      <h1 className="display">Нова обробка</h1>
      <p className="sub">
        Додайте одне або кілька відео, виберіть шаблон або опишіть словами, що потрібно — решту зробить система.
      </p>

      <h2 className="section">1 · Відео</h2>
      <VideoDropZone
        files={files}
        onAdd={addFiles}
        onRemove={(index) => setFiles((list) => list.filter((_, i) => i !== index))}
      />

      <h2 className="section">2 · Шаблон</h2>
      <div className="grid cols-3">
        {templates.map((template) => (
          <div
            key={template.id}
            className={template.id === templateId ? "template-card selected" : "template-card"}
            onClick={() => setTemplateId(template.id)}
          >
            <h3>{template.name}</h3>
            <div className="tagline">{template.tagline}</div>
            <p>{template.description}</p>
          </div>
        ))}
      </div>

      <h2 className="section">3 · Побажання та формат</h2>
      <div className="panel">
        <label className="field">
          <span className="lbl">Опишіть словами, що зробити (необов'язково)</span>
          <textarea
            value={wishes}
            onChange={(event) => setWishes(event.target.value)}
            placeholder="Наприклад: «Прибери всі паузи і слова-паразити, зроби максимально щільно, субтитри обов'язково»"
          />
        </label>

        <div className="row" style={{ gap: 18, flexWrap: "wrap" }}>
          <label className="field" style={{ width: 300 }}>
            <span className="lbl">Куди публікуємо</span>
            <select value={outputTarget} onChange={(event) => setOutputTarget(event.target.value)}>
              {OUTPUT_TARGETS.map((target) => (
                <option key={target.id} value={target.id}>
                  {target.label}
                </option>
              ))}
            </select>
          </label>
          <label className="field" style={{ width: 300 }}>
            <span className="lbl">Проєкт (пам'ять і стиль)</span>
            <select value={projectChoice} onChange={(event) => setProjectChoice(event.target.value)}>
              <option value="">Без проєкту</option>
              {projects.map((project) => (
                <option key={project.id} value={String(project.id)}>
                  {project.name}
                </option>
              ))}
              <option value={NEW_PROJECT}>+ Новий проєкт…</option>
            </select>
          </label>
          {projectChoice === NEW_PROJECT && (
            <label className="field" style={{ width: 300 }}>
              <span className="lbl">Назва нового проєкту</span>
              <input
                type="text"
                value={newProjectName}
                onChange={(event) => setNewProjectName(event.target.value)}
                placeholder="Наприклад: Мій YouTube-канал"
              />
            </label>
          )}
        </div>

        <div className="row" style={{ gap: 18, flexWrap: "wrap", alignItems: "flex-end" }}>
          <label className="field" style={{ flex: 1, minWidth: 300 }}>
            <span className="lbl">Стиль обкладинки (необов'язково)</span>
            <input
              type="text"
              value={coverStyle}
              onChange={(event) => setCoverStyle(event.target.value)}
              placeholder="Наприклад: «мінімалізм, темний фон, золоті акценти, великий шрифт»"
            />
          </label>
          <label className="field" style={{ width: 300 }}>
            <span className="lbl">Приклад стилю — зображення</span>
            <input
              type="file"
              accept=".png,.jpg,.jpeg,.webp"
              style={{ padding: "9px 12px" }}
              onChange={(event) => setStyleImage(event.target.files?.[0] ?? null)}
            />
            {styleImage && (
              <div className="small" style={{ color: "var(--accent)", marginTop: 6 }}>
                ✦ {styleImage.name}
              </div>
            )}
          </label>
        </div>

        <p className="small" style={{ color: "var(--faint)", marginTop: -6, marginBottom: 16 }}>
          AI-обкладинка генерується з реального кадру вашого відео (GPT-Image-2). Опишіть бажаний стиль або додайте
          приклад — палітру й настрій буде взято з нього.
        </p>
        {error && (
          <p className="small" style={{ color: "var(--danger)" }}>
            {error}
          </p>
        )}
        <div className="row mt">
          <button type="button" className="btn primary" disabled={files.length === 0 || submitting} onClick={submit}>
            {submitLabel}
          </button>
          <span className="muted small">Після запуску сторінку можна закрити — обробка триватиме у фоні.</span>
        </div>
      </div>
    </>
  );
}
