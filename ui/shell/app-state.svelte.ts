import { errorText } from './errors';
import { pickFolder } from './native-dialogs';
import type { BranchInfo, CommitInfo, RepoInfo, StatusEntry } from './records';
import { RepoClient } from './repo-client';
import { RepoTab, type RemoteOp, type TabView, type ToastKind } from './repo-tab.svelte';
import { readStored, STORED_KEYS, writeStored } from './stored';

export interface RecentRepo {
  path: string;
  name: string;
  openedAt: number;
}

export type GroupColor = 'violet' | 'green' | 'orange' | 'blue' | 'rose' | 'yellow' | 'cyan' | 'grey';

export interface TabGroup {
  id: string;
  name: string;
  color: GroupColor;
  paths: string[];
}

/** Group colours in the order new groups take them. */
export const GROUP_COLORS: { id: GroupColor; label: string; css: string }[] = [
  { id: 'violet', label: 'Violet', css: 'oklch(0.72 0.19 300)' },
  { id: 'green', label: 'Green', css: 'oklch(0.76 0.16 150)' },
  { id: 'orange', label: 'Orange', css: 'oklch(0.76 0.16 55)' },
  { id: 'blue', label: 'Blue', css: 'oklch(0.72 0.15 250)' },
  { id: 'rose', label: 'Rose', css: 'oklch(0.72 0.19 10)' },
  { id: 'yellow', label: 'Yellow', css: 'oklch(0.84 0.15 90)' },
  { id: 'cyan', label: 'Cyan', css: 'oklch(0.8 0.12 195)' },
  { id: 'grey', label: 'Grey', css: 'oklch(0.7 0.02 300)' },
];

export interface Toast {
  id: number;
  kind: ToastKind;
  title: string;
  message?: string;
}

export interface StoredTabs {
  paths: (string | null)[];
  groups: (string | null)[];
  active: number;
}

export const RECENTS_KEPT = 8;
export const TOAST_MS = 3500;
export const ERROR_TOAST_MS = 7000;
export const FIRST_AUTO_FETCH_MS = 20_000;
// Repositories opened side by side while restoring, after the active one.
const RESTORE_WORKERS = 3;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function readRecents(): RecentRepo[] {
  const stored = readStored<unknown>(STORED_KEYS.recentRepos, []);
  if (!Array.isArray(stored)) return [];
  return stored.filter(
    (r): r is RecentRepo => isRecord(r) && typeof r.path === 'string' && typeof r.name === 'string',
  );
}

function readGroups(): TabGroup[] {
  const stored = readStored<unknown>(STORED_KEYS.tabGroups, []);
  if (!Array.isArray(stored)) return [];
  return stored.filter(
    (g): g is TabGroup => isRecord(g) && typeof g.id === 'string' && Array.isArray(g.paths),
  );
}

/** Everything the window shows: the tabs, recents, groups and toasts. */
export class AppState {
  tabs = $state<RepoTab[]>([]);
  activeId = $state(0);
  recents = $state<RecentRepo[]>(readRecents());
  groups = $state<TabGroup[]>(readGroups());
  paletteOpen = $state(false);
  settingsOpen = $state(false);
  cloning = $state<string | null>(null);
  toasts = $state<Toast[]>([]);
  /** The tab on which the open group was folded; groups fill this in. */
  foldedOn = $state<number | null>(null);
  /** The tab last active in each block of tabs; groups fill this in. */
  blockFocus = new Map<string, number>();

  #nextToastId = 1;
  #autoFetchTimers: ReturnType<typeof setTimeout>[] = [];

  active = $derived(this.tabs.find((t) => t.id === this.activeId) ?? this.tabs[0] ?? null);

  constructor() {
    const first = this.#createTab();
    this.tabs = [first];
    this.activeId = first.id;
  }

  // ---- read-through accessors of the active tab -------------------------------

  get repo(): RepoInfo | null {
    return this.active?.repo ?? null;
  }
  get view(): TabView {
    return this.active?.view ?? 'history';
  }
  set view(view: TabView) {
    if (this.active) this.active.view = view;
  }
  get commits(): CommitInfo[] {
    return this.active?.commits ?? [];
  }
  get graph() {
    return this.active?.graph ?? { rows: [], maxLanes: 1 };
  }
  get branches(): BranchInfo[] {
    return this.active?.branches ?? [];
  }
  get status(): StatusEntry[] {
    return this.active?.status ?? [];
  }
  get selectedHash(): string | null {
    return this.active?.selectedHash ?? null;
  }
  set selectedHash(hash: string | null) {
    if (this.active) this.active.selectedHash = hash;
  }
  get selectedChange(): StatusEntry | null {
    return this.active?.selectedChange ?? null;
  }
  set selectedChange(entry: StatusEntry | null) {
    if (this.active) this.active.selectedChange = entry;
  }
  get loading(): boolean {
    return this.active?.loading ?? false;
  }
  get remoteOp(): RemoteOp | null {
    return this.active?.remoteOp ?? null;
  }
  get headBranch(): BranchInfo | null {
    return this.active?.headBranch ?? null;
  }
  get staged(): StatusEntry[] {
    return this.active?.staged ?? [];
  }
  get unstaged(): StatusEntry[] {
    return this.active?.unstaged ?? [];
  }
  get selectedCommit(): CommitInfo | null {
    return this.active?.selectedCommit ?? null;
  }

  refresh = () => this.active?.refresh() ?? Promise.resolve();
  stage = (entries: StatusEntry[]) => this.active?.stage(entries) ?? Promise.resolve(false);
  unstage = (entries: StatusEntry[]) => this.active?.unstage(entries) ?? Promise.resolve(false);
  discard = (entries: StatusEntry[]) => this.active?.discard(entries) ?? Promise.resolve(false);
  commit = (message: string, amend = false) => this.active?.commit(message, amend) ?? Promise.resolve(false);
  checkout = (branch: BranchInfo) => this.active?.checkout(branch) ?? Promise.resolve(false);
  remote = (op: RemoteOp) => this.active?.remote(op) ?? Promise.resolve(false);

  // ---- toasts -----------------------------------------------------------------

  toast = (kind: ToastKind, title: string, message?: string): void => {
    const id = this.#nextToastId++;
    this.toasts.push(message === undefined ? { id, kind, title } : { id, kind, title, message });
    setTimeout(() => this.dismiss(id), kind === 'error' ? ERROR_TOAST_MS : TOAST_MS);
  };

  dismiss(id: number): void {
    this.toasts = this.toasts.filter((t) => t.id !== id);
  }

  // ---- tabs -------------------------------------------------------------------

  #createTab(): RepoTab {
    return new RepoTab(this.toast);
  }

  newTab(): RepoTab {
    const tab = this.#createTab();
    this.tabs.push(tab);
    this.activeId = tab.id;
    this.saveTabs();
    return tab;
  }

  activate(id: number): void {
    if (id === this.activeId) return;
    const tab = this.tabs.find((t) => t.id === id);
    if (!tab) return;
    this.activeId = id;
    this.rememberBlockFocus();
    this.saveTabs();
    void tab.refresh();
  }

  closeTab(id: number): void {
    const index = this.tabs.findIndex((t) => t.id === id);
    if (index < 0) return;
    const wasActive = this.active?.id === id;
    this.tabs.splice(index, 1);
    if (this.tabs.length === 0) this.tabs.push(this.#createTab());
    if (wasActive) this.activeId = (this.tabs[index] ?? this.tabs[this.tabs.length - 1]).id;
    this.saveTabs();
  }

  cycleTab(step: number): void {
    const n = this.tabs.length;
    if (n === 0 || !this.active) return;
    const index = this.tabs.indexOf(this.active);
    this.activate(this.tabs[(((index + step) % n) + n) % n].id);
  }

  reorderTabs(tabs: RepoTab[]): void {
    this.tabs = tabs;
    this.saveTabs();
  }

  /** Opens a repository: the tab that already shows it, the empty active tab, or a new one. */
  async open(path: string): Promise<boolean> {
    const existing = this.tabs.find((t) => t.repo?.path === path);
    if (existing) {
      this.activate(existing.id);
      return true;
    }
    let tab = this.active;
    if (!tab || tab.repo) {
      tab = this.#createTab();
      this.tabs.push(tab);
    }
    this.activeId = tab.id;
    const ok = await tab.open(path);
    if (ok && tab.repo) {
      const openedPath = tab.repo.path;
      const twin = this.tabs.find((t) => t !== tab && t.repo?.path === openedPath);
      if (twin) {
        this.closeTab(tab.id);
        this.activate(twin.id);
      } else {
        this.rememberRecent(tab.repo);
      }
    } else if (!ok && this.tabs.length > 1 && !tab.repo && this.tabs.includes(tab)) {
      this.closeTab(tab.id);
    }
    this.saveTabs();
    return ok;
  }

  async openFolder(): Promise<boolean> {
    const folder = await pickFolder('Open a Git repository');
    return folder === null ? false : this.open(folder);
  }

  pickDirectory(title: string): Promise<string | null> {
    return pickFolder(title);
  }

  /** Reopens the tabs of the last run: the active one first, then the rest three at a time. */
  async restoreTabs(): Promise<void> {
    const stored = readStored<unknown>(STORED_KEYS.tabs, null);
    if (!isRecord(stored) || !Array.isArray(stored.paths) || stored.paths.length === 0) return;
    const paths = stored.paths.map((p) => (typeof p === 'string' && p !== '' ? p : null));
    const storedGroups = Array.isArray(stored.groups) ? stored.groups : [];
    const groupIds = new Set(this.groups.map((g) => g.id));
    const tabs = paths.map((_, i) => {
      const tab = this.#createTab();
      const group = storedGroups[i];
      tab.groupId = typeof group === 'string' && groupIds.has(group) ? group : null;
      return tab;
    });
    this.tabs = tabs;
    const wanted = typeof stored.active === 'number' && Number.isFinite(stored.active) ? Math.trunc(stored.active) : 0;
    const activeIndex = Math.min(Math.max(wanted, 0), tabs.length - 1);
    const activeTab = tabs[activeIndex];
    this.activeId = activeTab.id;

    const failed = new Set<RepoTab>();
    const openAt = async (i: number) => {
      if (!(await tabs[i].open(paths[i]!))) failed.add(tabs[i]);
    };
    if (paths[activeIndex] !== null) await openAt(activeIndex);
    const queue = paths.flatMap((p, i) => (p !== null && i !== activeIndex ? [i] : []));
    let next = 0;
    const worker = async () => {
      while (next < queue.length) await openAt(queue[next++]);
    };
    await Promise.all(Array.from({ length: RESTORE_WORKERS }, worker));

    this.tabs = this.tabs.filter((t) => !failed.has(t));
    if (this.tabs.length === 0) this.tabs.push(this.#createTab());
    if (!this.tabs.some((t) => t.id === this.activeId)) this.activeId = this.tabs[0].id;
    this.rememberBlockFocus();
    this.saveTabs();
  }

  saveTabs(): void {
    const record: StoredTabs = {
      paths: this.tabs.map((t) => t.repo?.path ?? null),
      groups: this.tabs.map((t) => t.groupId),
      active: Math.max(0, this.tabs.findIndex((t) => t.id === this.active?.id)),
    };
    writeStored(STORED_KEYS.tabs, record);
    this.syncGroups();
  }

  // ---- groups: the places tab groups fill in ------------------------------------

  /** Brings the groups' path lists in line with the open tabs, then stores them. */
  syncGroups(): void {
    this.saveGroups();
  }

  saveGroups(): void {
    writeStored(STORED_KEYS.tabGroups, this.groups);
  }

  /** Records the active tab as its block's focus. */
  rememberBlockFocus(): void {}

  // ---- recents ----------------------------------------------------------------

  rememberRecent(repo: RepoInfo): void {
    const entry: RecentRepo = { path: repo.path, name: repo.name, openedAt: Date.now() };
    this.recents = [entry, ...this.recents.filter((r) => r.path !== repo.path)].slice(0, RECENTS_KEPT);
    writeStored(STORED_KEYS.recentRepos, this.recents);
  }

  forgetRecent(path: string): void {
    this.recents = this.recents.filter((r) => r.path !== path);
    writeStored(STORED_KEYS.recentRepos, this.recents);
  }

  // ---- creating repositories --------------------------------------------------------

  async initRepo(path: string): Promise<boolean> {
    try {
      await RepoClient.initRepo(path);
    } catch (error) {
      this.toast('error', "Couldn't create repository", errorText(error));
      return false;
    }
    const ok = await this.open(path);
    if (ok) this.toast('success', 'Repository created', path);
    return ok;
  }

  async cloneRepo(url: string, dest: string): Promise<boolean> {
    this.cloning = url;
    try {
      const path = await RepoClient.cloneRepo(url, dest);
      const ok = await this.open(path);
      if (ok) this.toast('success', 'Cloned', url);
      return ok;
    } catch (error) {
      this.toast('error', 'Clone failed', errorText(error));
      return false;
    } finally {
      this.cloning = null;
    }
  }

  // ---- background fetch -------------------------------------------------------------

  /**
   * (Re)starts the background fetch: a first pass 20 seconds from now, then
   * one every `minutes`. Off when `minutes` is 0 or the page runs outside the shell.
   */
  restartAutoFetch(minutes: number, insideShell: boolean): void {
    this.stopAutoFetch();
    if (!(minutes > 0) || !insideShell) return;
    const pass = () => {
      for (const tab of this.tabs) if (tab.repo) void tab.backgroundFetch();
    };
    const first = setTimeout(() => {
      pass();
      this.#autoFetchTimers.push(setInterval(pass, minutes * 60_000));
    }, FIRST_AUTO_FETCH_MS);
    this.#autoFetchTimers.push(first);
  }

  stopAutoFetch(): void {
    for (const timer of this.#autoFetchTimers) {
      clearTimeout(timer);
      clearInterval(timer);
    }
    this.#autoFetchTimers = [];
  }
}
