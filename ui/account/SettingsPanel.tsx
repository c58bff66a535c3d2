import { api } from "../core/api";
import type { Settings } from "../core/records";
import { useBriefFlag } from "../core/useBriefFlag";
import {
  KEY_FIELDS,
  MODEL_FIELDS,
  PROVIDER_FIELD,
  type SelectField,
  SWITCH_FIELDS,
  settingText,
  textSettings,
} from "./settingsFields";

const SAVED_NOTICE_MS = 1800;

export interface SettingsPanelProps {
  settings: Settings;
  onEdit: (key: string, value: string) => void;
  onSaved: () => void;
}

function SettingSelect({
  field,
  settings,
  onEdit,
  marginBottom,
}: {
  field: SelectField;
  settings: Settings;
  onEdit: SettingsPanelProps["onEdit"];
  marginBottom?: number;
}) {
  return (
    <label className="field" style={{ width: field.width, marginBottom }}>
      <span className="lbl">{field.label}</span>
      <select value={settingText(settings, field.key, field.fallback)} onChange={(e) => onEdit(field.key, e.target.value)}>
        {field.choices.map((choice) => (
          <option key={choice.value} value={choice.value}>
            {choice.label}
          </option>
        ))}
      </select>
    </label>
  );
}

export function SettingsPanel({ settings, onEdit, onSaved }: SettingsPanelProps) {
  const [saved, showSaved] = useBriefFlag(SAVED_NOTICE_MS);

  async function save() {
    try {
      await api.adminSaveSettings(textSettings(settings));
    } catch {
      return;
    }
    // A save answered after the page was left starts no timer and no reload.
    if (!showSaved()) return;
    onSaved();
  }

  return (
    <div className="panel">
      {KEY_FIELDS.map((field) => (
        <label key={field.key} className="field">
          <span className="lbl">{field.label}</span>
          <input
            type="password"
            autoComplete="off"
            placeholder={field.placeholder}
            value={settingText(settings, field.key)}
            onChange={(e) => onEdit(field.key, e.target.value)}
          />
        </label>
      ))}
      <div className="row" style={{ gap: 18, flexWrap: "wrap" }}>
        <SettingSelect field={PROVIDER_FIELD} settings={settings} onEdit={onEdit} />
        {MODEL_FIELDS.map((field) => (
          <label key={field.key} className="field" style={{ width: field.width }}>
            <span className="lbl">{field.label}</span>
            <input
              type="text"
              value={settingText(settings, field.key)}
              onChange={(e) => onEdit(field.key, e.target.value)}
            />
          </label>
        ))}
      </div>
      <div className="row" style={{ gap: 18 }}>
        {SWITCH_FIELDS.map((field) => (
          <SettingSelect key={field.key} field={field} settings={settings} onEdit={onEdit} marginBottom={0} />
        ))}
      </div>
      <div className="row mt">
        <button type="button" className="btn primary" onClick={save}>
          Зберегти
        </button>
        {saved && (
          <span className="small" style={{ color: "var(--ok)" }}>
            Збережено ✓
          </span>
        )}
      </div>
    </div>
  );
}
