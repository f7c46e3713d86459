import { errorText } from './errors';
import { pickFolder } from './native-dialogs';
import type { BranchInfo, CommitInfo, RepoInfo, StatusEntry } from './records';
import { RepoClient } from './repo-client';
import { RepoTab, type RemoteOp, type TabView, type ToastKind } from './repo-tab.svelte';
import { readStored, STORED_KEYS, writeStored } from './stored';
import {
  blockOf,
  focusTabOf,
  GROUP_COLORS,
  groupTitle,
  newGroupId,
  nextColor,
  placeIndex,
  stepStops,
  stepTarget,
  syncedPaths,
  tabBlocks,
  uniquePaths,
  type Block,
  type GroupColor,
  type TabGroup,
} from './tab-groups';

export interface RecentRepo {
  path: string;
  name: string;
  openedAt: number;
}

export { GROUP_COLORS, type GroupColor, type TabGroup } from './tab-groups';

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
  return stored
    .filter((g): g is Record<string, unknown> & { id: string; paths: unknown[] } => isRecord(g) && typeof g.id === 'string' && Array.isArray(g.paths))
    .map((g) => ({
      id: g.id,
      name: typeof g.name === 'string' ? g.name : '',
      color: GROUP_COLORS.some((c) => c.id === g.color) ? (g.color as GroupColor) : GROUP_COLORS[0].id,
      paths: uniquePaths(g.paths.filter((p): p is string => typeof p === 'string' && p !== '')),
    }));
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
  /** The tab on which the open group was folded, or null. */
  foldedOn = $state<number | null>(null);
  /** The tab last active in each block of tabs, by block key. Kept in memory only. */
  blockFocus = new Map<string, number>();

  #nextToastId = 1;
  #autoFetchTimers: ReturnType<typeof setTimeout>[] = [];

  active = $derived(this.tabs.find((t) => t.id === this.activeId) ?? this.tabs[0] ?? null);
  /** The active tab's group, unless it was folded on the active tab. */
  openGroupId = $derived(this.active && this.foldedOn !== this.active.id ? this.active.groupId : null);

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

  // ---- groups: lookups -------------------------------------------------------------

  groupOf(tab: RepoTab): TabGroup | null {
    return tab.groupId === null ? null : (this.findGroup(tab.groupId) ?? null);
  }

  tabsIn(groupId: string): RepoTab[] {
    return this.tabs.filter((t) => t.groupId === groupId);
  }

  findGroup(id: string): TabGroup | undefined {
    return this.groups.find((g) => g.id === id);
  }

  // ---- groups: navigation -----------------------------------------------------------

  blocks(): Block[] {
    return tabBlocks(this.tabs);
  }

  /** Records the active tab as its block's focus. */
  rememberBlockFocus(): void {
    const active = this.active;
    if (!active) return;
    const block = blockOf(this.blocks(), active.id);
    if (block) this.blockFocus.set(block.key, active.id);
  }

  groupFocusTab(groupId: string): RepoTab | null {
    const id = focusTabOf(this.tabs, groupId, this.blockFocus.get(groupId));
    return this.tabs.find((t) => t.id === id) ?? null;
  }

  /** Activates a group's focus tab, unfolded. */
  focusGroup(groupId: string): void {
    const tab = this.groupFocusTab(groupId);
    if (!tab) return;
    if (this.foldedOn === tab.id) this.foldedOn = null;
    this.activate(tab.id);
  }

  /**
   * With the active tab in the group: folds the group on it when the group is
   * open, else unfolds it. Otherwise activates the group's focus tab.
   */
  toggleGroupFold(groupId: string): void {
    const active = this.active;
    if (active && active.groupId === groupId) {
      this.foldedOn = this.openGroupId === groupId ? active.id : null;
      return;
    }
    const tab = this.groupFocusTab(groupId);
    if (tab) this.activate(tab.id);
  }

  /** Steps through the tabs with every folded group as one stop. */
  stepTab(step: number): void {
    const active = this.active;
    if (!active) return;
    const stops = stepStops(this.tabs, this.openGroupId, (id) => this.groupFocusTab(id)?.id ?? null);
    const target = stepTarget(stops, active.id, step);
    if (target !== null) this.activate(target);
  }

  /** Steps from block to block, landing on each block's remembered tab. */
  stepGroup(step: number): void {
    const active = this.active;
    const blocks = this.blocks();
    if (!active || blocks.length < 2) return;
    this.rememberBlockFocus();
    const at = Math.max(0, blocks.findIndex((b) => b.tabIds.includes(active.id)));
    const n = blocks.length;
    const block = blocks[(((at + step) % n) + n) % n];
    const remembered = this.blockFocus.get(block.key);
    const target = remembered !== undefined && block.tabIds.includes(remembered) ? remembered : block.tabIds[0];
    this.activate(target);
  }

  // ---- groups: membership -----------------------------------------------------------

  /** Moves a tab into a group (or out of any) and to its place in the tab order. */
  place(tab: RepoTab, groupId: string | null, options: { index?: number; keepMembership?: boolean } = {}): void {
    const oldGroup = tab.groupId;
    if (oldGroup !== null && oldGroup !== groupId && !options.keepMembership && tab.repo) {
      const path = tab.repo.path;
      this.groups = this.groups.map((g) => (g.id === oldGroup ? { ...g, paths: g.paths.filter((p) => p !== path) } : g));
    }
    const at = placeIndex(this.tabs, tab.id, groupId, options.index);
    const rest = this.tabs.filter((t) => t !== tab);
    rest.splice(at, 0, tab);
    tab.groupId = groupId;
    this.tabs = rest;
  }

  addToGroup(tab: RepoTab, groupId: string, index?: number): void {
    if (!this.findGroup(groupId)) return;
    this.place(tab, groupId, { index });
    this.saveTabs();
  }

  removeFromGroup(tab: RepoTab, index?: number): void {
    if (tab.groupId === null) return;
    this.place(tab, null, { index });
    this.saveTabs();
  }

  // ---- groups: the groups themselves ------------------------------------------------

  nextColor(): GroupColor {
    return nextColor(this.groups);
  }

  async createGroup(name: string, paths: string[]): Promise<TabGroup> {
    const group: TabGroup = { id: newGroupId(), name: name.trim(), color: this.nextColor(), paths: uniquePaths(paths) };
    this.groups = [...this.groups, group];
    this.saveGroups();
    await this.openGroup(group.id, { focus: true });
    return this.findGroup(group.id) ?? group;
  }

  async editGroup(id: string, name: string, paths: string[]): Promise<void> {
    if (!this.findGroup(id)) return;
    this.updateGroup(id, { name: name.trim() });
    const kept = new Set(paths);
    for (const tab of this.tabsIn(id)) if (tab.repo && !kept.has(tab.repo.path)) this.place(tab, null);
    this.updateGroup(id, { paths: uniquePaths(paths) });
    if (this.tabsIn(id).length > 0) await this.openGroup(id, { focus: false });
    else this.saveTabs();
  }

  updateGroup(id: string, changes: Partial<Omit<TabGroup, 'id'>>): void {
    this.groups = this.groups.map((g) => (g.id === id ? { ...g, ...changes } : g));
    this.saveGroups();
  }

  /**
   * Opens every remembered repository of a group side by side: tabs that show
   * one already join the group, the rest open in new tabs all at once, and
   * those that fail to open are dropped (the group keeps their paths).
   */
  async openGroup(id: string, { focus = true }: { focus?: boolean } = {}): Promise<void> {
    const group = this.findGroup(id);
    if (!group) return;
    const active = this.active;
    const replaced = focus && active && !active.repo && !active.loading && active.groupId === null ? active : null;
    const queued: { tab: RepoTab; path: string }[] = [];
    for (const path of group.paths) {
      const showing = this.tabs.find((t) => t.repo?.path === path);
      if (showing) {
        this.place(showing, id, { keepMembership: true });
        continue;
      }
      const tab = this.#createTab();
      this.tabs = [...this.tabs, tab];
      this.place(tab, id);
      queued.push({ tab, path });
    }
    if (replaced && this.tabs.length > 1) this.tabs = this.tabs.filter((t) => t !== replaced);
    if (focus) {
      const first = this.tabsIn(id)[0];
      if (first) this.activeId = first.id;
    }
    this.saveGroups();

    const opened = await Promise.all(queued.map(async (q) => ({ ...q, ok: await q.tab.open(q.path) })));

    const failed = new Set(opened.filter((o) => !o.ok).map((o) => o.tab));
    this.tabs = this.tabs.filter((t) => !failed.has(t));
    if (this.tabs.length === 0) this.tabs = [this.#createTab()];
    if (!this.tabs.some((t) => t.id === this.activeId)) this.activeId = (this.tabsIn(id)[0] ?? this.tabs[0]).id;
    for (const { tab, path, ok } of opened) {
      if (!ok || !tab.repo) continue;
      const openedPath = tab.repo.path;
      if (openedPath !== path) {
        const current = this.findGroup(id);
        if (current) this.updateGroup(id, { paths: uniquePaths(current.paths.map((p) => (p === path ? openedPath : p))) });
      }
      this.rememberRecent(tab.repo);
    }
    this.rememberBlockFocus();
    this.saveTabs();
  }

  /** Closes the group's tabs; the group and its path list stay saved. */
  closeGroup(id: string): void {
    const group = this.findGroup(id);
    if (!group) return;
    this.syncGroups();
    const firstIndex = this.tabs.findIndex((t) => t.groupId === id);
    const wasActive = this.active?.groupId === id;
    this.tabs = this.tabs.filter((t) => t.groupId !== id);
    if (this.tabs.length === 0) this.tabs = [this.#createTab()];
    if (wasActive) this.activeId = (this.tabs[firstIndex - 1] ?? this.tabs[0]).id;
    this.saveTabs();
    this.toast('info', `Closed ${group.name || 'group'}`, "It's saved. Reopen it any time from a new tab.");
  }

  /** Forgets a group; its open tabs stay open, ungrouped. */
  deleteGroup(id: string): void {
    for (const tab of this.tabsIn(id)) tab.groupId = null;
    this.groups = this.groups.filter((g) => g.id !== id);
    this.saveTabs();
  }

  newTabInGroup(id: string): RepoTab {
    const tab = this.newTab();
    this.addToGroup(tab, id);
    return tab;
  }

  /** Asks for a folder and shows it in the group: the tab that has it already, or a new one. */
  async openFolderInGroup(id: string): Promise<void> {
    const folder = await this.pickDirectory('Open a Git repository');
    if (folder === null) return;
    const showing = this.tabs.find((t) => t.repo?.path === folder);
    if (showing) {
      this.addToGroup(showing, id);
      this.activate(showing.id);
      return;
    }
    const tab = this.newTabInGroup(id);
    await this.open(folder);
    if (!tab.repo && this.tabs.includes(tab)) this.closeTab(tab.id);
    const active = this.active;
    if (active?.repo && active.groupId !== id) this.addToGroup(active, id);
  }

  /** Brings the path lists of groups with open tabs in line with those tabs, then stores the groups. */
  syncGroups(): void {
    const synced = this.groups.map((g) => {
      const open = this.tabs.filter((t) => t.groupId === g.id && t.repo).map((t) => t.repo!.path);
      if (open.length === 0) return g;
      const paths = syncedPaths(open, g.paths);
      return paths.length === g.paths.length && paths.every((p, i) => p === g.paths[i]) ? g : { ...g, paths };
    });
    if (synced.some((g, i) => g !== this.groups[i])) this.groups = synced;
    this.saveGroups();
  }

  saveGroups(): void {
    writeStored(STORED_KEYS.tabGroups, this.groups);
  }

  /** The group's name for texts, "Untitled group" when it has none. */
  groupName(id: string): string {
    const group = this.findGroup(id);
    return group ? groupTitle(group) : 'Untitled group';
  }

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
