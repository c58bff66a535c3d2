// The processing server's JSON records, field names exactly as they travel.

/** Issued by the server; only compared, written into paths and forms, and sent back. */
export type Id = string | number;

export interface Segment {
  id: Id;
  start: number;
  end: number;
  label: string;
  restored?: boolean | null;
}

export interface EditPlan {
  segments: Segment[];
}

export interface Counts {
  pause?: number | null;
  filler?: number | null;
  event?: number | null;
  mixed?: number | null;
}

export interface QualityCheck {
  ok: boolean;
  check: string;
  detail: string;
}

export interface JobResult {
  original_duration?: number | null;
  final_duration?: number | null;
  seconds_removed?: number | null;
  counts?: Counts | null;
  has_audio?: boolean | null;
  has_captions?: boolean | null;
  thumbnails?: string[] | null;
  ai_thumbnails?: string[] | null;
  quality?: QualityCheck[] | null;
  removed_segments?: Segment[] | null;
}

export interface Chapter {
  time: number;
  title: string;
}

export interface ChecklistItem {
  ok: boolean;
  item: string;
}

export interface PublishingPackage {
  generated_by?: string | null;
  llm_error?: string | null;
  recommended_title: string;
  titles: string[];
  description: string;
  chapters: Chapter[];
  tags: string[];
  hashtags: string[];
  pinned_comment?: string | null;
  thumbnail_concepts: string[];
  recommendation_fit_score: number | string;
  retention_risk_score: number | string;
  growth_notes: string[];
  policy_risks: string[];
  publishing_checklist?: ChecklistItem[] | null;
  shorts_ideas: string[];
}

export interface Paragraph {
  start: number;
  speaker: string;
  text: string;
}

export interface Transcript {
  paragraphs?: Paragraph[] | null;
}

export interface Job {
  id: Id;
  title?: string | null;
  source_filename: string;
  status: string;
  stage?: string | null;
  message?: string | null;
  /** Percent, present while the job runs. */
  progress?: number | null;
  error?: string | null;
  duration_sec?: number | null;
  final_duration_sec?: number | null;
  output_target?: string | null;
  edit_plan?: EditPlan | null;
  result?: JobResult | null;
  metadata?: PublishingPackage | null;
  transcript_final?: Transcript | null;
}

export interface AgentAction {
  type: string;
}

export interface AgentMessage {
  id: Id;
  role: string;
  content: string;
  actions?: AgentAction[] | null;
  created_at: string;
}

export interface AgentReply {
  reply: string;
  applied?: string[] | null;
}

export interface User {
  email: string;
  name?: string | null;
  /** "admin" opens administration; any other value is an ordinary user. */
  role: string;
}

export interface Usage {
  minutes_used: number;
  minutes_limit: number;
}

export interface Me {
  user: User;
  usage: Usage;
}

export interface Template {
  id: string;
  name: string;
  tagline: string;
  description: string;
}

export interface Project {
  id: Id;
  name: string;
}

export interface Memory {
  id: Id;
  content: string;
  project_id?: Id | null;
  kind: string;
}

/** Platform settings; values are texts, others are kept but never sent back. */
export type Settings = Record<string, unknown>;

export interface AdminUser {
  id: Id;
  email: string;
  name?: string | null;
  jobs_count: number;
  minutes_used: number;
  minutes_limit: number;
  role: string;
}

export type UserChange = { minutes_limit: number } | { role: "user" | "admin" };

export interface CodexStatus {
  connected: boolean;
  email: string;
}

export interface CodexStartReply {
  url: string;
}

export interface CodexTestReply {
  ok: boolean;
  model?: string;
  reply?: string;
  error?: string;
}

export interface SignInReply {
  token: string;
}
