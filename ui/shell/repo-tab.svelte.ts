import { SvelteMap, SvelteSet } from 'svelte/reactivity';
import { errorText, normalizeFailure } from './errors';
import { findHeadCommit } from './head-ref';
import { lastSegment } from './platform';
import type {
  BranchInfo,
  CommitInfo,
  GitFailure,
  RepoInfo,
  RepoOperation,
  StatusEntry,
  TreeEntry,
} from './records';
import { ChatClient, RepoClient } from './repo-client';
import { readStored, STORED_KEYS, writeStored } from './stored';

export type ToastKind = 'success' | 'error' | 'info';
export type ToastFn = (kind: ToastKind, title: string, message?: string) => void;
export type TabView = 'history' | 'changes' | 'files';
export type RemoteOp = 'fetch' | 'pull' | 'push';

export interface RemoteIssue {
  op: RemoteOp;
  error: GitFailure;
  at: number;
}

/** A saved conversation; its content belongs to the assistant panel. */
export interface ChatRecord {
  id: string;
  [field: string]: unknown;
}

/** A remote operation counts as slow after this long. */
export const REMOTE_SLOW_MS = 8000;

const REMOTE_DONE_TITLES: Record<RemoteOp, string> = { fetch: 'Fetched', pull: 'Pulled', push: 'Pushed' };
// Failures that the sign-in help panel explains better than a toast could.
const PANEL_KINDS = new Set(['sso', 'auth', 'behind', 'rejected', 'not-pushed']);

let nextTabId = 1;

function capitalize(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

function readDrafts(): Record<string, string> {
  const drafts = readStored<unknown>(STORED_KEYS.commitDrafts, {});
  return typeof drafts === 'object' && drafts !== null && !Array.isArray(drafts)
    ? (drafts as Record<string, string>)
    : {};
}

/** How long the log of a repository took to arrive, as the tab waited for it. */
export interface LogRead {
  path: string;
  ms: number;
  commits: number;
}

/** What a refresh reads: the log, the branches, the status, the operation in progress, and the log's time. */
type RepoRead = [CommitInfo[], BranchInfo[], StatusEntry[], RepoOperation | null, LogRead];

function readRepo(path: string): Promise<RepoRead> {
  const started = performance.now();
  const log = RepoClient.log(path);
  return Promise.all([
    log,
    RepoClient.branches(path),
    RepoClient.status(path),
    RepoClient.operation(path).catch(() => null),
    log.then((commits) => ({ path, ms: performance.now() - started, commits: commits.length })),
  ]);
}

/** One tab: a repository's whole picture and every action on it. */
export class RepoTab {
  readonly toast: ToastFn;
  readonly id: number;

  repo = $state<RepoInfo | null>(null);
  view = $state<TabView>('history');
  groupId = $state<string | null>(null);
  commits = $state.raw<CommitInfo[]>([]);
  branches = $state.raw<BranchInfo[]>([]);
  status = $state.raw<StatusEntry[]>([]);
  selectedHash = $state<string | null>(null);
  selectedChange = $state<StatusEntry | null>(null);
  loading = $state(false);
  remoteOp = $state<RemoteOp | null>(null);
  tree = $state.raw<TreeEntry[]>([]);
  treeLoaded = $state(false);
  treeLoading = $state(false);
  selectedFile = $state<string | null>(null);
  expanded = new SvelteSet<string>();
  lastFetched = $state<number | null>(null);
  remoteIssue = $state<RemoteIssue | null>(null);
  remoteIssueOpen = $state(false);
  remoteSlow = $state(false);
  operation = $state<RepoOperation | null>(null);
  /** The latest log read; History offers a faster history after a slow one. */
  logRead = $state.raw<LogRead | null>(null);
  aiConflictSuggestions = new SvelteMap<string, unknown>();
  aiResolving = $state<{ done: number; total: number } | null>(null);
  pendingCheckout = $state<string | null>(null);
  previousBranch = $state<string | null>(null);
  chats = $state<ChatRecord[]>([]);
  activeChatId = $state<string | null>(null);
  busyChats = new SvelteSet<string>();

  #draft = $state('');
  // The branch `open_repo` reported; the only head a repository without commits has.
  #openedHead: string | null = null;

  headBranch = $derived(this.branches.find((b) => b.isHead) ?? null);
  detached = $derived(this.commits.length > 0 && this.branches.length > 0 && !this.branches.some((b) => b.isHead));
  headCommit = $derived(findHeadCommit(this.commits));
  staged = $derived(this.status.filter((e) => e.staged));
  unstaged = $derived(this.status.filter((e) => !e.staged));
  selectedCommit = $derived(this.commits.find((c) => c.hash === this.selectedHash) ?? null);
  title = $derived(this.repo?.name ?? 'New tab');

  constructor(toast: ToastFn) {
    this.toast = toast;
    this.id = nextTabId++;
  }

  /** The commit message being written; kept per repository across restarts. */
  get draftMessage(): string {
    return this.#draft;
  }

  set draftMessage(message: string) {
    this.#draft = message;
    const path = this.repo?.path;
    if (!path) return;
    const drafts = readDrafts();
    if (message.trim() === '') delete drafts[path];
    else drafts[path] = message;
    writeStored(STORED_KEYS.commitDrafts, drafts);
  }

  #sameRepo(path: string): boolean {
    return this.repo?.path === path;
  }

  // ---- opening and reading -------------------------------------------------

  async open(path: string): Promise<boolean> {
    this.loading = true;
    try {
      // The reads of the first screen go out with the open: a folder opened by its own
      // top-level path, the usual case, then costs one round trip instead of two.
      const early = readRepo(path);
      early.catch(() => undefined);
      const info = await RepoClient.openRepo(path);
      this.repo = info;
      this.#openedHead = info.head;
      this.selectedHash = null;
      this.selectedChange = null;
      await this.refresh(info.path === path ? early : undefined);
      this.selectedHash = this.commits[0]?.hash ?? null;
      void this.loadChats();
      this.#draft = readDrafts()[info.path] ?? '';
      return true;
    } catch (error) {
      this.toast('error', "Couldn't open repository", errorText(error));
      return false;
    } finally {
      this.loading = false;
    }
  }

  /** Reads the repository again; `read` is a read of it already under way. */
  async refresh(read?: Promise<RepoRead>): Promise<void> {
    const repo = this.repo;
    if (!repo) return;
    const path = repo.path;
    let commits: CommitInfo[];
    let branches: BranchInfo[];
    let status: StatusEntry[];
    let operation: RepoOperation | null;
    let logRead: LogRead;
    try {
      [commits, branches, status, operation, logRead] = await (read ?? readRepo(path));
    } catch (error) {
      if (this.#sameRepo(path)) this.toast('error', 'Refresh failed', errorText(error));
      return;
    }
    if (!this.#sameRepo(path)) return;

    this.commits = commits;
    this.branches = branches;
    this.status = status;
    this.operation = operation;
    this.logRead = logRead;

    const head = branches.length === 0 ? this.#openedHead : (branches.find((b) => b.isHead)?.name ?? null);
    if (this.repo && head !== this.repo.head) this.repo = { ...this.repo, head };

    if (this.treeLoaded) void this.loadTree();

    const conflicted = new Set(status.filter((e) => e.status === 'conflicted').map((e) => e.path));
    for (const file of [...this.aiConflictSuggestions.keys()]) {
      if (!conflicted.has(file)) this.aiConflictSuggestions.delete(file);
    }

    const selected = this.selectedChange;
    if (selected) {
      this.selectedChange =
        status.find((e) => e.path === selected.path && e.staged === selected.staged) ??
        status.find((e) => e.path === selected.path) ??
        null;
    }
  }

  async loadTree(): Promise<void> {
    const repo = this.repo;
    if (!repo) return;
    const path = repo.path;
    this.treeLoading = true;
    try {
      const tree = await RepoClient.tree(path);
      if (!this.#sameRepo(path)) return;
      this.tree = tree;
      this.treeLoaded = true;
    } catch (error) {
      if (this.#sameRepo(path)) this.toast('error', "Couldn't read the project files", errorText(error));
    } finally {
      this.treeLoading = false;
    }
  }

  async loadChats(): Promise<void> {
    const repo = this.repo;
    if (!repo) return;
    const path = repo.path;
    let text: string | null;
    try {
      text = await ChatClient.load(path);
    } catch {
      return;
    }
    if (!text || !this.#sameRepo(path)) return;
    try {
      const data = JSON.parse(text) as { chats?: unknown; active?: unknown } | null;
      const chats = Array.isArray(data?.chats) ? (data.chats as ChatRecord[]) : [];
      this.chats = chats;
      this.activeChatId = chats.some((c) => c?.id === data?.active) ? (data!.active as string) : null;
    } catch {
      this.chats = [];
    }
  }

  /** Expands every folder above a path in the project tree. */
  revealInTree(path: string): void {
    const parts = path.split('/');
    for (let i = 1; i < parts.length; i++) this.expanded.add(parts.slice(0, i).join('/'));
  }

  async openFile(path: string): Promise<void> {
    if (!this.treeLoaded) await this.loadTree();
    this.revealInTree(path);
    this.selectedFile = path;
    this.view = 'files';
  }

  // ---- changes ---------------------------------------------------------------

  /**
   * Runs one change with the repository path, shows its toast and re-reads
   * the repository whether it worked or not, so a half-done change shows.
   */
  async mutate(run: (path: string) => Promise<unknown>, failTitle: string, successTitle?: string): Promise<boolean> {
    const repo = this.repo;
    if (!repo) return false;
    let ok = false;
    try {
      await run(repo.path);
      ok = true;
      if (successTitle !== undefined) this.toast('success', successTitle);
    } catch (error) {
      this.toast('error', failTitle, errorText(error));
    }
    await this.refresh();
    return ok;
  }

  async stage(entries: StatusEntry[]): Promise<boolean> {
    if (entries.length === 0) return false;
    const files = entries.map((e) => e.path);
    return this.mutate((p) => RepoClient.stage(p, files), "Couldn't stage files");
  }

  async unstage(entries: StatusEntry[]): Promise<boolean> {
    if (entries.length === 0) return false;
    const files = entries.map((e) => e.path);
    return this.mutate((p) => RepoClient.unstage(p, files), "Couldn't unstage files");
  }

  async discard(entries: StatusEntry[]): Promise<boolean> {
    if (entries.length === 0) return false;
    const tracked = entries.filter((e) => e.status !== 'untracked').map((e) => e.path);
    const untracked = entries.filter((e) => e.status === 'untracked').map((e) => e.path);
    return this.mutate((p) => RepoClient.discard(p, tracked, untracked), "Couldn't discard changes");
  }

  async commit(message: string, amend = false): Promise<boolean> {
    const repo = this.repo;
    if (!repo) return false;
    let hash: string;
    try {
      hash = await RepoClient.commit(repo.path, message, amend);
    } catch (error) {
      this.toast('error', 'Commit failed', errorText(error));
      return false;
    }
    this.toast('success', amend ? 'Commit amended' : 'Committed', `${hash} · ${message.split('\n')[0]}`);
    this.selectedChange = null;
    this.draftMessage = '';
    await this.refresh();
    this.selectedHash = this.commits[0]?.hash ?? null;
    return true;
  }

  /** Switches branch, showing the switch at once and undoing it when Git refuses. */
  async checkout(branch: BranchInfo): Promise<boolean> {
    const repo = this.repo;
    if (!repo || branch.isHead || branch.kind === 'tag') return false;
    let name = branch.name;
    let remote = false;
    let shown = branch.name;
    if (branch.kind === 'remote') {
      const tracking = this.branches.find((b) => b.kind === 'local' && b.upstream === branch.name);
      if (tracking) {
        if (tracking.isHead) return false;
        name = shown = tracking.name;
      } else {
        remote = true;
        shown = branch.name.split('/').slice(1).join('/');
      }
    }
    const path = repo.path;
    const previousBranches = this.branches;
    const previousRepo = repo;
    this.pendingCheckout = branch.name;
    this.branches = this.branches.map((b) => ({ ...b, isHead: b.kind === 'local' && b.name === shown }));
    this.repo = { ...repo, head: shown };
    let ok = false;
    try {
      await RepoClient.checkout(path, name, remote);
      ok = true;
      this.toast('success', 'Switched branch', shown);
    } catch (error) {
      this.toast('error', "Couldn't switch branch", errorText(error));
      if (this.#sameRepo(path)) {
        this.branches = previousBranches;
        this.repo = previousRepo;
      }
    } finally {
      this.pendingCheckout = null;
    }
    await this.refresh();
    return ok;
  }

  async checkoutCommit(commit: CommitInfo): Promise<boolean> {
    const repo = this.repo;
    if (!repo) return false;
    if (this.headBranch) this.previousBranch = this.headBranch.name;
    let ok = false;
    try {
      await RepoClient.checkoutCommit(repo.path, commit.hash);
      ok = true;
      this.toast(
        'success',
        `Viewing ${commit.shortHash}`,
        "You're on an older commit. Use \u201cBack\u201d to return to your branch.",
      );
    } catch (error) {
      this.toast('error', "Couldn't check out this commit", errorText(error));
    }
    await this.refresh();
    this.selectedHash = commit.hash;
    return ok;
  }

  async backToBranch(): Promise<boolean> {
    const locals = this.branches.filter((b) => b.kind === 'local');
    const target =
      locals.find((b) => b.name === this.previousBranch) ??
      locals.find((b) => b.name === 'main') ??
      locals.find((b) => b.name === 'master') ??
      locals[0];
    let ok = false;
    if (target) ok = await this.checkout(target);
    if (this.headCommit) this.selectedHash = this.headCommit.hash;
    return ok;
  }

  async createBranch(name: string, start: string | null, checkout: boolean): Promise<boolean> {
    const title = checkout ? `Switched to new branch ${name}` : `Created branch ${name}`;
    const path = this.repo?.path;
    const ok = await this.mutate((p) => RepoClient.createBranch(p, name, start, checkout), "Couldn't create branch", title);
    if (ok && checkout && this.repo && this.repo.path === path) this.repo = { ...this.repo, head: name };
    return ok;
  }

  renameBranch(oldName: string, newName: string): Promise<boolean> {
    return this.mutate((p) => RepoClient.renameBranch(p, oldName, newName), "Couldn't rename branch", `Renamed to ${newName}`);
  }

  deleteBranch(name: string, force: boolean): Promise<boolean> {
    return this.mutate((p) => RepoClient.deleteBranch(p, name, force), "Couldn't delete branch", `Deleted branch ${name}`);
  }

  deleteRemoteBranch(name: string): Promise<boolean> {
    return this.mutate((p) => RepoClient.deleteRemoteBranch(p, name), "Couldn't delete remote branch", `Deleted ${name}`);
  }

  merge(name: string): Promise<boolean> {
    const into = this.headBranch?.name ?? 'the current branch';
    return this.mutate((p) => RepoClient.merge(p, name), 'Merge stopped', `Merged ${name} into ${into}`);
  }

  async mergeInto(source: string, target: string): Promise<boolean> {
    const repo = this.repo;
    if (!repo) return false;
    let ok = false;
    try {
      const outcome = await RepoClient.mergeInto(repo.path, source, target);
      ok = true;
      if (outcome === 'conflicts') {
        this.toast('info', 'Merge needs your help', 'Some files conflict. Resolve them in Changes, then press Continue.');
        this.view = 'changes';
      } else {
        this.toast('success', `Merged ${source} into ${target}`);
      }
    } catch (error) {
      this.toast('error', "Couldn't merge", errorText(error));
    }
    await this.refresh();
    return ok;
  }

  async rebaseOnto(branch: string, onto: string): Promise<boolean> {
    const repo = this.repo;
    if (!repo) return false;
    let ok = false;
    try {
      const outcome = await RepoClient.rebaseOnto(repo.path, branch, onto);
      ok = true;
      if (outcome === 'conflicts') {
        this.toast('info', 'Rebase paused', 'Resolve the conflicts in Changes, then press Continue.');
        this.view = 'changes';
      } else {
        this.toast('success', `Rebased ${branch} onto ${onto}`);
      }
    } catch (error) {
      this.toast('error', "Couldn't rebase", errorText(error));
    }
    await this.refresh();
    return ok;
  }

  /** After a file is settled: the next conflicted file, or the reminder to continue. */
  #afterResolve(file: string): void {
    const next = this.status.find((e) => e.status === 'conflicted' && e.path !== file);
    if (next) this.selectedChange = next;
    else if (this.operation) this.toast('info', 'All conflicts resolved', `Press Continue to finish the ${this.operation}.`);
  }

  async resolveConflict(file: string, side: 'ours' | 'theirs'): Promise<boolean> {
    const ok = await this.mutate(
      (p) => RepoClient.resolveConflict(p, file, side),
      "Couldn't resolve the conflict",
      `Resolved ${lastSegment(file)}`,
    );
    if (ok) this.#afterResolve(file);
    return ok;
  }

  async saveResolution(file: string, content: string): Promise<boolean> {
    const ok = await this.mutate(
      async (p) => {
        await RepoClient.writeFile(p, file, content);
        await RepoClient.stage(p, [file]);
      },
      "Couldn't save the resolution",
      `Resolved ${lastSegment(file)}`,
    );
    if (ok) this.#afterResolve(file);
    return ok;
  }

  async saveResolutions(files: { path: string; content: string }[]): Promise<boolean> {
    if (files.length === 0) return false;
    const n = files.length;
    const ok = await this.mutate(
      async (p) => {
        for (const f of files) await RepoClient.writeFile(p, f.path, f.content);
        await RepoClient.stage(
          p,
          files.map((f) => f.path),
        );
      },
      "Couldn't save the resolutions",
      `Resolved ${n} file${n === 1 ? '' : 's'}`,
    );
    if (ok) this.#afterResolve(files[n - 1].path);
    return ok;
  }

  continueOperation(): Promise<boolean> {
    const op = this.operation ?? 'operation';
    return this.mutate((p) => RepoClient.continueOperation(p), `Couldn't continue the ${op}`, `${capitalize(op)} completed`);
  }

  abortOperation(): Promise<boolean> {
    const op = this.operation ?? 'operation';
    return this.mutate((p) => RepoClient.abortOperation(p), `Couldn't abort the ${op}`, `${capitalize(op)} aborted`);
  }

  createTag(name: string, target: string | null, message: string | null): Promise<boolean> {
    return this.mutate((p) => RepoClient.createTag(p, name, target, message), "Couldn't create tag", `Created tag ${name}`);
  }

  deleteTag(name: string): Promise<boolean> {
    return this.mutate((p) => RepoClient.deleteTag(p, name), "Couldn't delete tag", `Deleted tag ${name}`);
  }

  stash(message: string, includeUntracked: boolean): Promise<boolean> {
    return this.mutate((p) => RepoClient.stash(p, message, includeUntracked), "Couldn't stash changes", 'Changes stashed');
  }

  stashPop(): Promise<boolean> {
    return this.mutate((p) => RepoClient.stashPop(p), "Couldn't apply the stash", 'Stash applied');
  }

  async createFile(path: string): Promise<boolean> {
    const ok = await this.mutate((p) => RepoClient.createFile(p, path), "Couldn't create file", `Created ${path}`);
    if (ok) {
      await this.loadTree();
      this.revealInTree(path);
      this.selectedFile = path;
      this.view = 'files';
    }
    return ok;
  }

  async createFolder(path: string): Promise<boolean> {
    const ok = await this.mutate((p) => RepoClient.createFolder(p, path), "Couldn't create folder", `Created ${path}/`);
    if (ok) {
      await this.loadTree();
      this.revealInTree(path);
      this.expanded.add(path);
      this.view = 'files';
    }
    return ok;
  }

  async renamePath(from: string, to: string): Promise<boolean> {
    const ok = await this.mutate((p) => RepoClient.renamePath(p, from, to), "Couldn't rename", `Renamed to ${to}`);
    if (ok) {
      await this.loadTree();
      this.revealInTree(to);
      if (this.selectedFile === from) this.selectedFile = to;
    }
    return ok;
  }

  async deletePath(target: string): Promise<boolean> {
    const ok = await this.mutate((p) => RepoClient.deletePath(p, target), "Couldn't delete", `Moved ${target} to the trash`);
    if (ok) {
      await this.loadTree();
      const selected = this.selectedFile;
      if (selected !== null && (selected === target || selected.startsWith(`${target}/`))) this.selectedFile = null;
    }
    return ok;
  }

  // ---- remotes ---------------------------------------------------------------

  /** A quiet fetch on the timer: no toast for a failure, one for new commits to pull. */
  async backgroundFetch(): Promise<void> {
    const repo = this.repo;
    if (!repo || this.remoteOp || this.operation) return;
    const path = repo.path;
    const behindBefore = this.headBranch?.behind ?? 0;
    try {
      await RepoClient.fetch(path);
    } catch (error) {
      if (!this.#sameRepo(path)) return;
      const failure = normalizeFailure(error);
      if ((failure.kind === 'sso' || failure.kind === 'auth') && !this.remoteIssue) {
        this.remoteIssue = { op: 'fetch', error: failure, at: Date.now() };
      }
      return;
    }
    if (!this.#sameRepo(path)) return;
    this.lastFetched = Date.now();
    if (this.remoteIssue?.op === 'fetch') this.remoteIssue = null;
    await this.refresh();
    const branch = this.headBranch;
    const grown = (branch?.behind ?? 0) - behindBefore;
    if (branch && grown > 0) {
      this.toast(
        'info',
        `${grown} new commit${grown > 1 ? 's' : ''} to pull`,
        `${branch.upstream ?? 'The remote'} has changes for ${branch.name}.`,
      );
    }
  }

  /** A fetch, pull or push the user asked for. */
  async remote(op: RemoteOp): Promise<boolean> {
    const repo = this.repo;
    if (!repo || this.remoteOp) return false;
    const path = repo.path;
    this.remoteOp = op;
    this.remoteSlow = false;
    const slowTimer = setTimeout(() => (this.remoteSlow = true), REMOTE_SLOW_MS);
    let ok = false;
    try {
      await RepoClient[op](path);
      ok = true;
      this.lastFetched = Date.now();
      const issue = this.remoteIssue;
      if (issue && (issue.op === op || issue.error.kind === 'sso' || issue.error.kind === 'auth')) {
        this.remoteIssue = null;
        this.remoteIssueOpen = false;
      }
      const message = op === 'fetch' ? `${repo.name} is up to date` : (this.headBranch?.name ?? this.repo?.head ?? '');
      this.toast('success', REMOTE_DONE_TITLES[op], message);
    } catch (error) {
      const failure = normalizeFailure(error);
      if (PANEL_KINDS.has(failure.kind)) {
        this.remoteIssue = { op, error: failure, at: Date.now() };
        this.remoteIssueOpen = true;
      } else {
        this.toast('error', `${capitalize(op)} failed`, failure.message);
        if (op === 'push') this.remoteIssue = { op, error: failure, at: Date.now() };
      }
    } finally {
      clearTimeout(slowTimer);
      this.remoteSlow = false;
      this.remoteOp = null;
    }
    await this.refresh();
    return ok;
  }

  async pullThenPush(): Promise<boolean> {
    if (!(await this.remote('pull'))) return false;
    return this.remote('push');
  }

  dismissRemoteIssue(): void {
    this.remoteIssue = null;
    this.remoteIssueOpen = false;
  }
}
