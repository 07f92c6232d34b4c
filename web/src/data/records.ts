// Rows as the backend sends them: the fields the application reads or writes.
// Timestamps are ISO 8601 text; ids are UUID text unless noted.

export type JobStatus = 'draft' | 'queued' | 'claimed' | 'running' | 'succeeded' | 'failed' | 'cancelled';
export type RevisionKind = 'agent' | 'manual';
export type ReportLanguage = 'zh-CN' | 'en';
export type Json = string | number | boolean | null | Json[] | { [key: string]: Json };
export type JsonObject = { [key: string]: Json };

/** The `options` column of `jobs`. */
export interface JobOptions {
  effort?: string;
  locale?: ReportLanguage;
  notes?: string;
  ask_wait_minutes?: number;
  /** The revision request of an agent version. */
  redo?: JsonObject;
  /** A company profile snapshot; read when present, never written by the web application. */
  company?: JsonObject;
}

/** A row of `jobs`: a root job (`revision_of` null) or one of its versions. */
export interface Job {
  id: string;
  owner_id: string;
  title: string;
  instructions: string;
  builtin_agent: string | null;
  engine: string | null;
  target_worker_id: string | null;
  options: JobOptions;
  /** -1 low, 0 normal, 1 high. */
  priority: number;
  metadata: JsonObject & { rerun_of?: string };
  status: JobStatus;
  worker_id: string | null;
  waiting_until: string | null;
  error: string | null;
  result_summary: string | null;
  revision_of: string | null;
  revision_no: number | null;
  revision_kind: RevisionKind | null;
  base_job_id: string | null;
  current_version_id: string | null;
  last_revision_no: number | null;
  created_at: string;
  started_at: string | null;
  finished_at: string | null;
  updated_at: string;
}

export interface JobArtifact {
  id: string;
  job_id: string;
  kind: 'input' | 'output';
  name: string;
  storage_path: string;
  mime_type: string | null;
  size_bytes: number | null;
  created_at: string;
}

export type JobEventKind =
  | 'status'
  | 'log'
  | 'agent_message'
  | 'agent_thought'
  | 'tool_call'
  | 'tool_result'
  | 'progress'
  | 'plan'
  | 'error';

export interface JobEvent {
  /** Increasing integer: the timeline's order. */
  id: number;
  job_id: string;
  kind: JobEventKind;
  message: string;
  payload: JsonObject | null;
  created_at: string;
}

/** One round of an agent's questions; "open" while the agent waits, otherwise settled. */
export interface JobQuestion {
  id: string;
  job_id: string;
  round: number;
  status: string;
  expires_at: string;
  questions: Json[];
  answers: Json[] | null;
}

/** The answer to one question of a round; both null means "unknown". */
export interface QuestionAnswer {
  /** The question's id as the worker wrote it (absent when it wrote none). */
  id?: Json;
  /** The chosen option's index, or null. */
  choice: number | null;
  /** Trimmed free text, or null. */
  text: string | null;
}

export type WorkerState = 'idle' | 'busy' | 'draining';

export interface Worker {
  id: string;
  name: string;
  owner_id: string;
  owner_name: string;
  status: WorkerState;
  last_heartbeat_at: string | null;
  engines: string[];
  /** Engine id → what the worker last reported about it; an engine may be missing. */
  engine_status: Record<string, EngineStatus | undefined>;
  capabilities: WorkerCapabilities;
  current_job_id: string | null;
  version: string | null;
}

/** What a worker says it can do; every field may be missing or of another shape. */
export interface WorkerCapabilities {
  os?: string;
  arch?: string;
  builtin_agents?: unknown;
  redo_agents?: unknown;
  login_engines?: unknown;
  api_key_engines?: unknown;
  key_relay?: unknown;
}

/** The worker's HPKE public key for sealed API keys. */
export interface KeyRelay {
  suite: string;
  /** An uncompressed P-256 point in base64url, with or without padding. */
  public_key: string;
}

/** Kind "none" means signed out; "api_key", or the kind of a subscription plan. */
export interface EngineSubscription {
  kind: string;
  label?: string | null;
}

export interface UsageLimit {
  /** five_hour, weekly, weekly_model or another id. */
  id: string;
  label?: string | null;
  model?: string | null;
  used_percent: number;
  resets_at?: string | null;
}

export interface EngineAuth {
  use: 'subscription' | 'api_key' | null;
  key_set: boolean;
}

export interface EngineStatus {
  subscription?: EngineSubscription | null;
  limits?: UsageLimit[] | null;
  checked_at?: string | null;
  efforts?: string[] | null;
  effort_default?: string | null;
  auth?: EngineAuth | null;
}

/** Requested and running are pending; the other three are final. */
export type WorkerRequestStatus = 'requested' | 'running' | 'succeeded' | 'failed' | 'cancelled';

/** An engine sign-in that a worker runs (table `worker_logins`). */
export interface WorkerLogin {
  id: string;
  status: WorkerRequestStatus;
  /** What the engine's sign-in printed so far (links, device codes). */
  output: string | null;
  error: string | null;
}

export type EngineAuthAction = 'set_key' | 'remove_key' | 'use_api_key' | 'use_subscription';

/** A change of an engine's key or of what it runs on (table `worker_auth_requests`). */
export interface WorkerAuthRequest {
  id: string;
  worker_id: string;
  engine: string;
  action: EngineAuthAction;
  status: WorkerRequestStatus;
  error: string | null;
  created_at: string;
  expires_at: string | null;
}

/** A one-time code with which a new worker registers. */
export interface WorkerRegistration {
  code: string;
  expires_at: string;
}

export interface WorkerAccount {
  worker_id: string;
  engine: string;
  email: string | null;
  organization: string | null;
}

/** A text per language ("zh-CN", "en"). */
export type LocalizedText = Partial<Record<string, string>>;

export interface BuiltinAgent {
  id: string;
  name: LocalizedText;
  summary: LocalizedText;
  enabled: boolean;
  sort_order: number;
  default_effort: string | null;
  efforts: string[];
  input_extensions: string[];
  inputs_optional: boolean;
}

export interface OrgSettings {
  company: JsonObject | null;
  pricing: JsonObject | null;
  updated_at: string | null;
  updated_by: string | null;
}

export type SuggestionOp = 'add' | 'change' | 'delete';
export type SuggestionSourceKind = 'notes' | 'answer' | 'import' | 'library' | 'customer_file';

export interface OrgSuggestion {
  id: string;
  status: string;
  library: string;
  op: SuggestionOp;
  key: string;
  item: Json;
  before: Json;
  note: string | null;
  source: string | null;
  source_kind: SuggestionSourceKind;
  job_id: string | null;
  created_at: string;
}

export interface Invitation {
  /** Ten characters. */
  code: string;
  note: string | null;
  max_uses: number;
  uses: number;
  expires_at: string | null;
  revoked_at: string | null;
  created_at: string;
}

export interface Profile {
  id: string;
  display_name: string | null;
  locale: string | null;
}

export interface AuthUser {
  id: string;
  email?: string;
  app_metadata: { role?: string; [key: string]: unknown };
  user_metadata: { display_name?: string; invite_code?: string; [key: string]: unknown };
}

/** The sign-in session as the client library keeps it (with its further fields). */
export interface AuthSession {
  access_token: string;
  refresh_token: string;
  user: AuthUser;
  [key: string]: unknown;
}

/** The version columns kept in the task list. */
export type JobVersion = Pick<
  Job,
  | 'id'
  | 'revision_of'
  | 'revision_no'
  | 'revision_kind'
  | 'status'
  | 'waiting_until'
  | 'error'
  | 'base_job_id'
  | 'created_at'
  | 'finished_at'
  | 'updated_at'
>;

/** A root job with its version summaries in ascending revision number (for lists). */
export type JobListItem = Job & { versions: JobVersion[] };

/** A root job with all its versions as full rows, ascending `revision_no` (for the job page). */
export interface Task {
  task: Job;
  versions: Job[];
}
