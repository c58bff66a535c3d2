import type { Settings } from "../core/records";

export interface Choice {
  value: string;
  label: string;
}

export interface KeyField {
  key: string;
  label: string;
  placeholder: string;
}

export interface TextField {
  key: string;
  label: string;
  width: number;
}

export interface SelectField {
  key: string;
  label: string;
  width: number;
  fallback: string;
  choices: readonly Choice[];
}

export const KEY_FIELDS: readonly KeyField[] = [
  {
    key: "elevenlabs_api_key",
    label: "ElevenLabs API key · транскрипція, спікери, audio isolation",
    placeholder: "sk_…",
  },
  { key: "openai_api_key", label: "OpenAI API key · GPT-Image-2 обкладинки + LLM fallback", placeholder: "sk-…" },
  { key: "anthropic_api_key", label: "Anthropic API key · LLM fallback", placeholder: "sk-ant-…" },
];

export const PROVIDER_FIELD: SelectField = {
  key: "llm_provider",
  label: "LLM-провайдер",
  width: 230,
  fallback: "auto",
  choices: [
    { value: "auto", label: "Auto (Codex → Claude → OpenAI)" },
    { value: "codex", label: "Тільки Codex" },
    { value: "anthropic", label: "Тільки Anthropic" },
    { value: "openai", label: "Тільки OpenAI" },
    { value: "off", label: "Вимкнено" },
  ],
};

export const MODEL_FIELDS: readonly TextField[] = [
  { key: "anthropic_model", label: "Anthropic model", width: 200 },
  { key: "openai_model", label: "OpenAI model", width: 160 },
  { key: "image_model", label: "Image model", width: 160 },
];

const ON_OFF: readonly Choice[] = [
  { value: "true", label: "Увімкнено" },
  { value: "false", label: "Вимкнено" },
];

export const SWITCH_FIELDS: readonly SelectField[] = [
  { key: "use_audio_isolation", label: "Audio Isolation (ElevenLabs)", width: 280, fallback: "true", choices: ON_OFF },
  { key: "generate_ai_thumbnails", label: "AI-обкладинки (GPT-Image-2)", width: 280, fallback: "true", choices: ON_OFF },
];

/** What a control shows: the stored value as text, or its default while the key is absent or null. */
export function settingText(settings: Settings, key: string, fallback = ""): string {
  const value = settings[key];
  return value === undefined || value === null ? fallback : String(value);
}

/** Only text values go back to the server; numbers, flags and nested records it sent stay unsent. */
export function textSettings(settings: Settings): Settings {
  return Object.fromEntries(Object.entries(settings).filter(([, value]) => typeof value === "string"));
}
