import { DEMO_HOME, DEMO_PATH, DEMO_PATH_2, DemoRepo, SAMPLE_PNG_BASE64 } from './demo-repo';
import { cleanRelativePath } from './repo-path';

const APP_VERSION = '0.2.0';

// Every simulated command waits a little so the interface shows its loading
// states the way it does against the real core.
const BASE_DELAY_MS = 90;
const LOG_DELAY_MS = 220;
const EXTRA_DELAY_MS: Record<string, number> = {
  checkout_branch: 250,
  checkout_commit: 250,
  merge_into: 300,
  rebase_onto: 300,
  fetch: 700,
  pull: 700,
  push: 700,
  clone_repo: 900,
  ai_complete: 1100,
};

type Args = Record<string, unknown>;
type Handler = (args: Args) => unknown;

const repoMap = new Map<string, DemoRepo>();
let made = false;

function freshRepos(): void {
  repoMap.clear();
  repoMap.set(DEMO_PATH, new DemoRepo(DEMO_PATH, 7));
  repoMap.set(DEMO_PATH_2, new DemoRepo(DEMO_PATH_2, 11));
  made = true;
}

/**
 * The simulated repositories, made on first use: a page served by the core never asks for
 * them, and making their histories costs tens of milliseconds of its start.
 */
function repos(): Map<string, DemoRepo> {
  if (!made) freshRepos();
  return repoMap;
}

/** The simulated repositories, for the start switches and for tests. */
export function demoRepo(path: string = DEMO_PATH): DemoRepo | undefined {
  return repos().get(path);
}

/** Starts the simulation over with its sample repositories as they were. */
export function resetDemo(): void {
  freshRepos();
}

/** The folder pickers' fixed answers: the sample repository, or a new folder beside it. */
export function demoPickFolder(title: string): string {
  return title === 'Open a Git repository' ? DEMO_PATH : `${DEMO_HOME}/new-project`;
}

function str(args: Args, key: string): string {
  const value = args[key];
  if (typeof value !== 'string') throw `Missing or invalid argument \`${key}\`.`;
  return value;
}

function optStr(args: Args, key: string): string | null {
  const value = args[key];
  return typeof value === 'string' ? value : null;
}

function list(args: Args, key: string): string[] {
  const value = args[key];
  return Array.isArray(value) ? value.filter((v): v is string => typeof v === 'string') : [];
}

function repoAt(args: Args): DemoRepo {
  const path = str(args, 'path');
  const repo = repos().get(path);
  if (!repo) throw `fatal: cannot change to '${path}': No such file or directory`;
  return repo;
}

/** A file argument under the core's path rule: its clean path, or the rule's sentence thrown. */
function inside(name: string): string {
  const result = cleanRelativePath(name);
  if (!result.ok) throw result.refusal;
  return result.path;
}

function fakeDiff(file: string, text: string): string {
  const lines = text.split('\n').filter((l, i, all) => i < all.length - 1 || l !== '');
  const body = lines.map((l, i) => (i === 1 ? `-${l}\n+${l} // tuned` : ` ${l}`)).join('\n');
  return `diff --git a/${file} b/${file}\nindex 3b18e51..a4c2f0d 100644\n--- a/${file}\n+++ b/${file}\n@@ -1,${lines.length} +1,${lines.length} @@\n${body}\n`;
}

function storageKey(prefix: string, name: string): string {
  return `${prefix}${name}`;
}

function cannedAnswer(system: string): string {
  if (system.startsWith('You write short')) {
    return 'Draw orbits as animated ellipses\n\n- Planets now move along their orbits\n- Add a speed control to the toolbar';
  }
  if (system.startsWith('You resolve Git merge conflicts')) {
    return '### CONFLICT 1\ndecision: both\nreason: Both sides add independent lines.\n<<<RESOLUTION\nRESOLUTION>>>';
  }
  if (system.startsWith('You are the assistant built into Tarn')) {
    return 'This is a **demo answer**. In the real program your chosen AI provider answers here.\n\n```sh\ngit status\n```';
  }
  return 'OK';
}

const handlers: Record<string, Handler> = {
  app_version: () => APP_VERSION,
  check_for_update: () => ({
    current: APP_VERSION,
    latest: { version: APP_VERSION, date: null, notes: [], url: 'https://tarn.example/download' },
  }),
  open_author_site: () => null,
  open_url: () => null,
  open_auth_window: () => null,
  close_auth_window: () => null,
  focus_auth_window: () => false,
  check_remote_access: (a) => (repoAt(a), null),
  store_credential: (a) => (repoAt(a), null),

  open_repo: (a) => {
    const path = str(a, 'path').replace(/\/+$/, '');
    for (const repo of repos().values()) {
      if (path === repo.path || path.startsWith(`${repo.path}/`)) return repo.info();
    }
    throw 'This folder is not a Git repository.';
  },
  repo_operation: (a) => repoAt(a).operation,
  get_status: (a) => structuredClone(repoAt(a).status),
  get_log: (a) => repoAt(a).log(typeof a.limit === 'number' ? a.limit : 2000),
  get_branches: (a) => repoAt(a).branches(),
  get_file_diff: (a) => {
    const repo = repoAt(a);
    const file = str(a, 'file');
    const text = repo.files.get(file) ?? '';
    if (a.untracked === true) {
      const lines = text.split('\n').filter((l) => l !== '');
      return `diff --git a/${file} b/${file}\nnew file mode 100644\n--- /dev/null\n+++ b/${file}\n@@ -0,0 +1,${lines.length} @@\n${lines.map((l) => `+${l}`).join('\n')}\n`;
    }
    return fakeDiff(file, text);
  },
  get_commit_file_diff: (a) => fakeDiff(str(a, 'file'), repoAt(a).files.get(str(a, 'file')) ?? 'line one\nline two\n'),
  get_staged_diff: (a) => {
    const repo = repoAt(a);
    return repo.status.filter((e) => e.staged).map((e) => fakeDiff(e.path, repo.files.get(e.path) ?? '')).join('');
  },
  get_working_diff: (a) => {
    const repo = repoAt(a);
    const diffs = repo.status
      .filter((e) => e.status !== 'untracked')
      .map((e) => fakeDiff(e.path, repo.files.get(e.path) ?? ''))
      .join('');
    const untracked = repo.status.filter((e) => e.status === 'untracked').map((e) => e.path);
    return untracked.length > 0 ? `${diffs}\nNew untracked files:\n${untracked.join('\n')}\n` : diffs;
  },
  get_commit_patch: (a) => {
    const repo = repoAt(a);
    const hash = str(a, 'hash');
    const commit = repo.log(2000).find((c) => c.hash === hash);
    const message = repo.message(hash);
    if (!commit || message === null) throw `fatal: bad object ${hash}`;
    const files = repo.commitFiles(hash);
    const who = `${commit.author} <${commit.email}>`;
    const when = new Date(commit.timestamp * 1000).toUTCString();
    const header = `commit ${hash}\nAuthor:     ${who}\nAuthorDate: ${when}\nCommit:     ${who}\nCommitDate: ${when}\n\n`;
    const indented = message.split('\n').map((line) => `    ${line}`).join('\n');
    return `${header}${indented}\n---\n${files.map((f) => fakeDiff(f.path, repo.files.get(f.path) ?? '')).join('')}`;
  },
  get_commit_files: (a) => repoAt(a).commitFiles(str(a, 'hash')),
  get_commit_people: (a) => {
    const commit = repoAt(a)
      .log(2000)
      .find((c) => c.hash === str(a, 'hash'));
    if (!commit) throw `fatal: bad object ${str(a, 'hash')}`;
    return {
      author: commit.author,
      authorEmail: commit.email,
      authorTime: commit.timestamp,
      committer: commit.author,
      committerEmail: commit.email,
      committerTime: commit.timestamp + 120,
    };
  },
  read_blob_base64: (a) => (repoAt(a), SAMPLE_PNG_BASE64),
  list_tree: (a) => repoAt(a).tree(),
  read_file: (a) => repoAt(a).readFile(inside(str(a, 'file'))),
  read_file_base64: (a) => {
    const repo = repoAt(a);
    const file = inside(str(a, 'file'));
    if (file.endsWith('.png')) return SAMPLE_PNG_BASE64;
    const text = repo.readFile(file).text ?? '';
    return btoa(String.fromCharCode(...new TextEncoder().encode(text)));
  },

  stage_files: (a) => (repoAt(a).stage(list(a, 'files')), null),
  unstage_files: (a) => (repoAt(a).unstage(list(a, 'files')), null),
  discard_files: (a) => (repoAt(a).discard(list(a, 'tracked'), list(a, 'untracked')), null),
  commit: (a) => repoAt(a).commit(str(a, 'message'), a.amend === true),
  checkout_branch: (a) => (repoAt(a).checkout(str(a, 'name'), a.remote === true), null),
  checkout_commit: (a) => (repoAt(a).checkoutCommit(str(a, 'hash')), null),
  create_branch: (a) => (repoAt(a).createBranch(str(a, 'name'), optStr(a, 'start'), a.checkout === true), null),
  rename_branch: (a) => (repoAt(a).renameBranch(str(a, 'old'), str(a, 'new')), null),
  delete_branch: (a) => (repoAt(a).deleteBranch(str(a, 'name'), a.force === true), null),
  delete_remote_branch: (a) => (repoAt(a).deleteRemoteBranch(str(a, 'name')), null),
  create_tag: (a) => (repoAt(a).createTag(str(a, 'name'), optStr(a, 'target')), null),
  delete_tag: (a) => (repoAt(a).deleteTag(str(a, 'name')), null),
  stash_save: (a) => (repoAt(a).stashSave(a.includeUntracked === true), null),
  stash_pop: (a) => (repoAt(a).stashPop(), null),
  merge_branch: (a) => (repoAt(a).merge(str(a, 'name')), null),
  merge_into: (a) => repoAt(a).mergeInto(str(a, 'source'), str(a, 'target')),
  rebase_onto: (a) => repoAt(a).rebaseOnto(str(a, 'branch'), str(a, 'onto')),
  continue_operation: (a) => (repoAt(a).continueOperation(), null),
  abort_operation: (a) => (repoAt(a).abortOperation(), null),
  get_conflict_info: (a) => repoAt(a).conflictInfo(),
  resolve_conflict: (a) => {
    const side = str(a, 'side');
    if (side !== 'ours' && side !== 'theirs') throw `Unknown side "${side}".`;
    repoAt(a).resolveConflict(str(a, 'file'), side);
    return null;
  },
  write_file: (a) => {
    const repo = repoAt(a);
    repo.files.set(inside(str(a, 'file')), str(a, 'content'));
    return null;
  },
  create_file: (a) => {
    const repo = repoAt(a);
    const file = inside(str(a, 'file'));
    if (repo.files.has(file) || repo.folders.has(file)) throw `${file} already exists.`;
    repo.files.set(file, '');
    const parts = file.split('/');
    for (let i = 1; i < parts.length; i++) repo.folders.add(parts.slice(0, i).join('/'));
    repo.status.push({ path: file, oldPath: null, status: 'untracked', staged: false });
    return null;
  },
  create_folder: (a) => {
    const repo = repoAt(a);
    const folder = inside(str(a, 'folder'));
    if (repo.files.has(folder) || repo.folders.has(folder)) throw `${folder} already exists.`;
    const parts = folder.split('/');
    for (let i = 1; i <= parts.length; i++) repo.folders.add(parts.slice(0, i).join('/'));
    return null;
  },
  rename_path: (a) => {
    const repo = repoAt(a);
    const from = inside(str(a, 'from'));
    const to = inside(str(a, 'to'));
    const text = repo.files.get(from);
    if (text === undefined) throw `${from} does not exist.`;
    repo.files.delete(from);
    repo.files.set(to, text);
    return null;
  },
  delete_path: (a) => {
    const repo = repoAt(a);
    const target = inside(str(a, 'target'));
    for (const file of [...repo.files.keys()]) if (file === target || file.startsWith(`${target}/`)) repo.files.delete(file);
    for (const folder of [...repo.folders]) if (folder === target || folder.startsWith(`${target}/`)) repo.folders.delete(folder);
    return null;
  },

  fetch: (a) => (repoAt(a).fetch(), null),
  pull: (a) => (repoAt(a).pull(), null),
  push: (a) => (repoAt(a).push(), null),
  clone_repo: (a) => {
    const url = str(a, 'url');
    const dest = str(a, 'dest').replace(/\/+$/, '');
    if (repos().has(dest)) throw `fatal: destination path '${dest}' already exists and is not an empty directory.`;
    repos().set(dest, new DemoRepo(dest, url.length + 3));
    return dest;
  },
  init_repo: (a) => {
    const path = str(a, 'path').replace(/\/+$/, '');
    if (!repos().has(path)) repos().set(path, new DemoRepo(path, 1, { empty: true }));
    return null;
  },

  chats_load: (a) => localStorage.getItem(storageKey('tarn.demoChats.', str(a, 'repo'))),
  chats_save: (a) => (localStorage.setItem(storageKey('tarn.demoChats.', str(a, 'repo')), str(a, 'data')), null),
  ai_set_key: (a) => (localStorage.setItem(storageKey('tarn.demoKey.', str(a, 'provider')), '1'), null),
  ai_has_key: (a) => localStorage.getItem(storageKey('tarn.demoKey.', str(a, 'provider'))) !== null,
  ai_clear_key: (a) => (localStorage.removeItem(storageKey('tarn.demoKey.', str(a, 'provider'))), null),
  ai_complete: (a) => cannedAnswer(typeof a.system === 'string' ? a.system : ''),
  ai_list_models: () => ['demo-large', 'demo-small'],
  ai_cli_version: (a) =>
    a.provider === 'claude-code' ? '2.1.0 (Claude Code)' : a.provider === 'codex' ? 'codex-cli 0.40.0' : null,
};

function wait(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/** Answers a command from the in-page simulation used outside the shell. */
export async function demoInvoke(cmd: string, args: Record<string, unknown>): Promise<unknown> {
  await wait(cmd === 'get_log' ? LOG_DELAY_MS : BASE_DELAY_MS);
  const handler = Object.hasOwn(handlers, cmd) ? handlers[cmd] : undefined;
  if (!handler) throw `Unknown command: ${cmd}`;
  const extra = Object.hasOwn(EXTRA_DELAY_MS, cmd) ? EXTRA_DELAY_MS[cmd] : 0;
  if (extra > 0) await wait(extra);
  return handler(args);
}
