import { invoke } from './command-client';
import type {
  AiConfig,
  BranchInfo,
  ChatMessage,
  CommitInfo,
  CommitPeople,
  ConflictInfo,
  FileContent,
  ProviderId,
  RepoInfo,
  RepoOperation,
  StatusEntry,
  TreeEntry,
} from './records';

/** The newest commits a tab reads; History never pages further. */
export const LOG_LIMIT = 2000;

/** One function per repository command; positional arguments in the command's argument order. */
export const RepoClient = {
  openRepo: (path: string) => invoke<RepoInfo>('open_repo', { path }),
  status: (path: string) => invoke<StatusEntry[]>('get_status', { path }),
  log: (path: string, limit = LOG_LIMIT) => invoke<CommitInfo[]>('get_log', { path, limit }),
  branches: (path: string) => invoke<BranchInfo[]>('get_branches', { path }),
  fileDiff: (path: string, file: string, staged: boolean, untracked: boolean, ignoreWhitespace = false) =>
    invoke<string>('get_file_diff', { path, file, staged, untracked, ignoreWhitespace }),
  checkRemoteAccess: (path: string) => invoke<null>('check_remote_access', { path }),
  storeCredential: (path: string, username: string, secret: string) =>
    invoke<null>('store_credential', { path, username, secret }),
  commitPeople: (path: string, hash: string) => invoke<CommitPeople>('get_commit_people', { path, hash }),
  commitFiles: (path: string, hash: string) => invoke<StatusEntry[]>('get_commit_files', { path, hash }),
  commitFileDiff: (path: string, hash: string, file: string, oldPath: string | null, ignoreWhitespace = false) =>
    invoke<string>('get_commit_file_diff', { path, hash, file, oldPath, ignoreWhitespace }),
  blobBase64: (path: string, spec: string) => invoke<string>('read_blob_base64', { path, spec }),
  stage: (path: string, files: string[]) => invoke<null>('stage_files', { path, files }),
  unstage: (path: string, files: string[]) => invoke<null>('unstage_files', { path, files }),
  discard: (path: string, tracked: string[], untracked: string[]) =>
    invoke<null>('discard_files', { path, tracked, untracked }),
  commit: (path: string, message: string, amend = false) => invoke<string>('commit', { path, message, amend }),
  checkout: (path: string, name: string, remote: boolean) => invoke<null>('checkout_branch', { path, name, remote }),
  checkoutCommit: (path: string, hash: string) => invoke<null>('checkout_commit', { path, hash }),
  fetch: (path: string) => invoke<null>('fetch', { path }),
  pull: (path: string) => invoke<null>('pull', { path }),
  push: (path: string) => invoke<null>('push', { path }),
  createBranch: (path: string, name: string, start: string | null, checkout: boolean) =>
    invoke<null>('create_branch', { path, name, start, checkout }),
  renameBranch: (path: string, oldName: string, newName: string) =>
    invoke<null>('rename_branch', { path, old: oldName, new: newName }),
  deleteBranch: (path: string, name: string, force: boolean) => invoke<null>('delete_branch', { path, name, force }),
  deleteRemoteBranch: (path: string, name: string) => invoke<null>('delete_remote_branch', { path, name }),
  merge: (path: string, name: string) => invoke<null>('merge_branch', { path, name }),
  mergeInto: (path: string, source: string, target: string) =>
    invoke<'merged' | 'conflicts'>('merge_into', { path, source, target }),
  rebaseOnto: (path: string, branch: string, onto: string) =>
    invoke<'rebased' | 'conflicts'>('rebase_onto', { path, branch, onto }),
  operation: (path: string) => invoke<RepoOperation | null>('repo_operation', { path }),
  continueOperation: (path: string) => invoke<null>('continue_operation', { path }),
  abortOperation: (path: string) => invoke<null>('abort_operation', { path }),
  conflictInfo: (path: string, file: string) => invoke<ConflictInfo>('get_conflict_info', { path, file }),
  resolveConflict: (path: string, file: string, side: 'ours' | 'theirs') =>
    invoke<null>('resolve_conflict', { path, file, side }),
  writeFile: (path: string, file: string, content: string) => invoke<null>('write_file', { path, file, content }),
  createTag: (path: string, name: string, target: string | null, message: string | null) =>
    invoke<null>('create_tag', { path, name, target, message }),
  deleteTag: (path: string, name: string) => invoke<null>('delete_tag', { path, name }),
  stash: (path: string, message: string, includeUntracked: boolean) =>
    invoke<null>('stash_save', { path, message, includeUntracked }),
  stashPop: (path: string) => invoke<null>('stash_pop', { path }),
  initRepo: (path: string) => invoke<null>('init_repo', { path }),
  cloneRepo: (url: string, dest: string) => invoke<string>('clone_repo', { url, dest }),
  stagedDiff: (path: string) => invoke<string>('get_staged_diff', { path }),
  workingDiff: (path: string) => invoke<string>('get_working_diff', { path }),
  commitPatch: (path: string, hash: string) => invoke<string>('get_commit_patch', { path, hash }),
  tree: (path: string) => invoke<TreeEntry[]>('list_tree', { path }),
  readFile: (path: string, file: string) => invoke<FileContent>('read_file', { path, file }),
  readFileBase64: (path: string, file: string) => invoke<string>('read_file_base64', { path, file }),
  createFile: (path: string, file: string) => invoke<null>('create_file', { path, file }),
  createFolder: (path: string, folder: string) => invoke<null>('create_folder', { path, folder }),
  renamePath: (path: string, from: string, to: string) => invoke<null>('rename_path', { path, from, to }),
  deletePath: (path: string, target: string) => invoke<null>('delete_path', { path, target }),
};

/** What `commit_graph_state` tells: whether a commit-graph exists, and whether Tarn writes one now. */
export interface CommitGraphState {
  exists: boolean;
  writing: boolean;
}

/** Where a running commit-graph write is: Git's phase title, and its percent when the phase has a total. */
export interface CommitGraphProgress {
  phase: string;
  percent: number | null;
}

/** The commit-graph that speeds up reading a big history: its state, and the write with its progress. */
export const CommitGraphClient = {
  state: (path: string) => invoke<CommitGraphState>('commit_graph_state', { path }),
  write: (path: string) => invoke<null>('write_commit_graph', { path }),
  progress: (path: string) => invoke<CommitGraphProgress | null>('commit_graph_progress', { path }),
  cancel: (path: string) => invoke<null>('cancel_commit_graph', { path }),
};

/** The per-repository conversation file. */
export const ChatClient = {
  load: (repo: string) => invoke<string | null>('chats_load', { repo }),
  save: (repo: string, data: string) => invoke<null>('chats_save', { repo, data }),
};

/** Keys, completions and model lists of the AI providers. */
export const AiClient = {
  setKey: (provider: ProviderId, key: string) => invoke<null>('ai_set_key', { provider, key }),
  hasKey: (provider: ProviderId) => invoke<boolean>('ai_has_key', { provider }),
  clearKey: (provider: ProviderId) => invoke<null>('ai_clear_key', { provider }),
  complete: (config: AiConfig, system: string, messages: ChatMessage[], effort: string, cwd: string | null) =>
    invoke<string>('ai_complete', { config, system, messages, effort, cwd }),
  listModels: (config: AiConfig) => invoke<string[]>('ai_list_models', { config }),
  cliVersion: (provider: ProviderId) => invoke<string | null>('ai_cli_version', { provider }),
};
