/** Records the core sends, field for field. */

export interface RepoInfo {
  path: string;
  name: string;
  head: string | null;
}

export type RepoOperation = 'merge' | 'rebase' | 'cherry-pick' | 'revert';

export type ChangeStatus =
  | 'added'
  | 'deleted'
  | 'renamed'
  | 'copied'
  | 'typechange'
  | 'modified'
  | 'untracked'
  | 'conflicted';

export interface StatusEntry {
  path: string;
  oldPath: string | null;
  status: ChangeStatus;
  staged: boolean;
}

export interface CommitInfo {
  hash: string;
  shortHash: string;
  parents: string[];
  author: string;
  email: string;
  timestamp: number;
  subject: string;
  refs: string[];
}

export interface BranchInfo {
  name: string;
  kind: 'local' | 'remote' | 'tag';
  isHead: boolean;
  upstream: string | null;
  ahead: number;
  behind: number;
  updated: number;
}

export interface CommitPeople {
  author: string;
  authorEmail: string;
  authorTime: number;
  committer: string;
  committerEmail: string;
  committerTime: number;
}

export interface TreeEntry {
  path: string;
  dir: boolean;
}

export interface FileContent {
  text: string | null;
  binary: boolean;
  size: number;
  truncated: boolean;
}

export interface ConflictInfo {
  base: boolean;
  ours: boolean;
  theirs: boolean;
  oursLabel: string;
  theirsLabel: string;
}

export type FailureKind = 'sso' | 'auth' | 'rejected' | 'behind' | 'network' | 'other' | 'not-pushed';

export interface GitFailure {
  kind: FailureKind;
  message: string;
  url: string | null;
  host: string | null;
  remote: string | null;
  transport: 'https' | 'ssh' | null;
}

export type ProviderId = 'none' | 'anthropic' | 'claude-code' | 'openai' | 'codex' | 'compatible';

export interface AiConfig {
  provider: ProviderId;
  model: string;
  baseUrl: string;
}

export interface ChatMessage {
  role: 'user' | 'assistant';
  content: string;
}

export interface Release {
  version: string;
  [field: string]: unknown;
}

export interface UpdateCheck {
  current: string;
  latest: Release;
}
