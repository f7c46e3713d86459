import type {
  BranchInfo,
  CommitInfo,
  ConflictInfo,
  FileContent,
  GitFailure,
  RepoInfo,
  RepoOperation,
  StatusEntry,
  TreeEntry,
} from '../shell/records';

/** The sample repositories' folders. */
export const DEMO_HOME = '/home/demo/projects';
export const DEMO_PATH = `${DEMO_HOME}/orbit`;
export const DEMO_PATH_2 = `${DEMO_HOME}/nebula-docs`;

const AUTHORS = [
  { name: 'Mira Okafor', email: 'mira@orbit.example' },
  { name: 'Jonas Lindqvist', email: 'jonas@orbit.example' },
  { name: 'Priya Raman', email: 'priya@orbit.example' },
  { name: 'Theo Marchetti', email: 'theo@orbit.example' },
];

const SUBJECTS = [
  'Add orbit map renderer',
  'Fix drift in the lane solver',
  'Tidy the settings loader',
  'Cache star positions between frames',
  'Update dependencies',
  'Explain the coordinate system in the README',
  'Handle empty catalogues',
  'Speed up label placement',
  'Add keyboard zoom',
  'Refactor the projection module',
  'Fix off-by-one in the time slider',
  'Add tests for the catalogue parser',
  'Show constellation names on hover',
  'Bump version to 1.1.0',
  'Remove the legacy canvas path',
  'Guard against missing textures',
  'Make the legend collapsible',
  'Polish the dark theme',
  'Add export to PNG',
  'Document the plugin interface',
];

const SAMPLE_FILES: Record<string, string> = {
  'README.md': '# Orbit\n\nAn interactive map of the night sky.\n\n## Getting started\n\n```sh\nnpm install\nnpm run dev\n```\n',
  'package.json': '{\n  "name": "orbit",\n  "version": "1.2.1",\n  "scripts": {\n    "dev": "vite",\n    "build": "vite build"\n  }\n}\n',
  'src/main.ts': "import { createMap } from './orbit/map';\n\ncreateMap(document.getElementById('app')!);\n",
  'src/orbit/map.ts':
    "export interface MapOptions {\n  zoom: number;\n}\n\nexport function createMap(el: HTMLElement, options: MapOptions = { zoom: 1 }) {\n  el.dataset.zoom = String(options.zoom);\n  return el;\n}\n",
  'src/orbit/projection.ts': 'export function project(ra: number, dec: number): [number, number] {\n  return [Math.cos(dec) * Math.sin(ra), Math.sin(dec)];\n}\n',
  'src/orbit/legend.ts': "export const legend = ['stars', 'planets', 'nebulae'];\n",
  'src/styles/theme.css': ':root {\n  --sky: #05030a;\n  --star: #fff6d8;\n}\n',
  'docs/plugins.md': '# Plugins\n\nA plugin exports a `setup` function.\n',
  'tests/projection.test.ts': "import { project } from '../src/orbit/projection';\n\ntest('origin', () => expect(project(0, 0)).toEqual([0, 0]));\n",
  '.gitignore': 'node_modules/\ndist/\n',
};

// A 2×2 PNG, enough for previews to show an image.
export const SAMPLE_PNG_BASE64 =
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAFklEQVR4nGP4z8DwHwQZ/v9n+P+fAQBWJAn3qlJ0BQAAAABJRU5ErkJggg==';

const CONFLICT_FILES = ['src/orbit/map.ts', 'package.json', 'README.md'];

/** A small deterministic random source, so every demonstration looks the same. */
function seeded(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

interface DemoCommit {
  hash: string;
  parents: string[];
  author: number;
  timestamp: number;
  subject: string;
  /** The message after the subject and its blank line; empty for most. */
  body: string;
}

interface DemoRef {
  name: string;
  kind: 'local' | 'remote' | 'tag';
  target: string;
  upstream: string | null;
}

function failure(message: string, kind: GitFailure['kind'] = 'other'): GitFailure {
  return { kind, message, url: null, host: 'git.orbit.example', remote: 'origin', transport: 'https' };
}

/** One simulated repository, changed by the commands the way Git would change it. */
export class DemoRepo {
  path: string;
  name: string;
  commits = new Map<string, DemoCommit>();
  refs: DemoRef[] = [];
  head: string | null = 'main';
  detachedAt: string | null = null;
  status: StatusEntry[] = [];
  files = new Map<string, string>();
  folders = new Set<string>();
  operation: RepoOperation | null = null;
  stashes = 0;
  /** Commits the remote has that a fetch has not brought yet. */
  pendingRemote = 0;
  ssoOnNextPush = false;
  #random: () => number;
  #clock: number;

  constructor(path: string, seed: number, options: { empty?: boolean } = {}) {
    this.path = path;
    this.name = path.split('/').filter(Boolean).pop() ?? path;
    this.#random = seeded(seed);
    this.#clock = 1_735_000_000 - 67 * 9 * 3600;
    if (options.empty) return;
    for (const [file, text] of Object.entries(SAMPLE_FILES)) this.files.set(file, text);
    this.files.set('assets/logo.png', '');
    for (const file of this.files.keys()) this.#addFolders(file);
    this.#generateHistory();
    this.status = [
      { path: 'src/orbit/map.ts', oldPath: null, status: 'modified', staged: true },
      { path: 'src/orbit/legend.ts', oldPath: null, status: 'added', staged: true },
      { path: 'README.md', oldPath: null, status: 'modified', staged: false },
      { path: 'src/styles/theme.css', oldPath: null, status: 'modified', staged: false },
      { path: 'assets/logo.png', oldPath: null, status: 'modified', staged: false },
      { path: 'notes/todo.md', oldPath: null, status: 'untracked', staged: false },
    ];
    this.files.set('notes/todo.md', '- map labels\n- export\n');
    this.#addFolders('notes/todo.md');
    this.stashes = 1;
    this.pendingRemote = 2;
  }

  #addFolders(file: string): void {
    const parts = file.split('/');
    for (let i = 1; i < parts.length; i++) this.folders.add(parts.slice(0, i).join('/'));
  }

  #hash(): string {
    let out = '';
    for (let i = 0; i < 40; i++) out += Math.floor(this.#random() * 16).toString(16);
    return out;
  }

  #commit(parents: string[], subject?: string, author?: number, body = ''): string {
    this.#clock += 3600 * (2 + Math.floor(this.#random() * 8));
    const hash = this.#hash();
    this.commits.set(hash, {
      hash,
      parents,
      author: author ?? Math.floor(this.#random() * AUTHORS.length),
      timestamp: this.#clock,
      subject: subject ?? SUBJECTS[Math.floor(this.#random() * SUBJECTS.length)],
      body,
    });
    return hash;
  }

  /** A commit's whole message, as Git keeps it. */
  message(hash: string): string | null {
    const commit = this.commits.get(hash);
    if (!commit) return null;
    return commit.body ? `${commit.subject}\n\n${commit.body}` : commit.subject;
  }

  /** 67 commits: a main line with merged side branches, then a few open branches. */
  #generateHistory(): void {
    const mainLine: string[] = [];
    let main = this.#commit([], 'Initial commit', 0);
    mainLine.push(main);
    let side: string | null = null;
    let sideLength = 0;
    let sideNumber = 0;
    while (this.commits.size < 60) {
      const r = this.#random();
      if (side && sideLength >= 2 && r < 0.3) {
        main = this.#commit([main, side], `Merge branch 'feature/part-${sideNumber}'`);
        mainLine.push(main);
        side = null;
      } else if (side && r < 0.6) {
        side = this.#commit([side]);
        sideLength++;
      } else if (!side && r < 0.2) {
        sideNumber++;
        side = this.#commit([main]);
        sideLength = 1;
      } else {
        main = this.#commit([main]);
        mainLine.push(main);
      }
    }
    if (side) {
      main = this.#commit([main, side], `Merge branch 'feature/part-${sideNumber}'`);
      mainLine.push(main);
    }
    const at = (back: number) => mainLine[Math.max(0, mainLine.length - 1 - back)];
    const login1 = this.#commit([at(12)], 'Sketch the sign-in screen', 2);
    const login2 = this.#commit([login1], 'Validate e-mail addresses', 2);
    const typo = this.#commit([main], 'Fix typos in the README', 3);
    const orbit1 = this.#commit([main], 'Draw orbits as ellipses', 1);
    const orbit2 = this.#commit([orbit1], 'Animate planets along their orbits', 1);
    const published = main;
    main = this.#commit(
      [main],
      'Show the current date in the toolbar',
      0,
      "The toolbar names today's date beside the zoom control,\nin the reader's own locale.",
    );
    const orbit3 = this.#commit([orbit2], 'Add a speed control', 1);
    this.refs = [
      { name: 'develop', kind: 'local', target: at(3), upstream: 'origin/develop' },
      { name: 'feature/login-flow', kind: 'local', target: login2, upstream: null },
      { name: 'feature/orbit-map', kind: 'local', target: orbit3, upstream: 'origin/feature/orbit-map' },
      { name: 'fix/typo-readme', kind: 'local', target: typo, upstream: null },
      { name: 'main', kind: 'local', target: main, upstream: 'origin/main' },
      { name: 'release/1.2', kind: 'local', target: at(8), upstream: 'origin/release/1.2' },
      { name: 'origin/develop', kind: 'remote', target: at(3), upstream: null },
      { name: 'origin/feature/orbit-map', kind: 'remote', target: orbit2, upstream: null },
      { name: 'origin/main', kind: 'remote', target: published, upstream: null },
      { name: 'origin/release/1.2', kind: 'remote', target: at(8), upstream: null },
      { name: 'v0.9.0', kind: 'tag', target: at(40), upstream: null },
      { name: 'v1.0.0', kind: 'tag', target: at(30), upstream: null },
      { name: 'v1.1.0', kind: 'tag', target: at(18), upstream: null },
      { name: 'v1.2.0', kind: 'tag', target: at(8), upstream: null },
      { name: 'v1.2.1', kind: 'tag', target: at(2), upstream: null },
    ];
  }

  // ---- reading -----------------------------------------------------------------

  #ref(name: string, kind?: DemoRef['kind']): DemoRef | undefined {
    return this.refs.find((r) => r.name === name && (kind === undefined || r.kind === kind));
  }

  headHash(): string | null {
    if (this.detachedAt) return this.detachedAt;
    return this.head ? (this.#ref(this.head, 'local')?.target ?? null) : null;
  }

  /** A commit name as Git would take it: a branch, tag, remote branch or (abbreviated) hash. */
  resolve(name: string): string | null {
    const ref = this.#ref(name) ?? this.#ref(name.replace(/^refs\/(heads|tags|remotes)\//, ''));
    if (ref) return ref.target;
    if (name === 'HEAD') return this.headHash();
    if (/^[0-9a-f]{4,40}$/.test(name)) {
      for (const hash of this.commits.keys()) if (hash.startsWith(name)) return hash;
    }
    return null;
  }

  #reachable(from: string | null): Set<string> {
    const seen = new Set<string>();
    const stack = from ? [from] : [];
    while (stack.length > 0) {
      const hash = stack.pop()!;
      if (seen.has(hash)) continue;
      seen.add(hash);
      stack.push(...(this.commits.get(hash)?.parents ?? []));
    }
    return seen;
  }

  info(): RepoInfo {
    return { path: this.path, name: this.name, head: this.detachedAt ? null : this.head };
  }

  log(limit: number): CommitInfo[] {
    const decorations = new Map<string, string[]>();
    const add = (hash: string, text: string) => decorations.set(hash, [...(decorations.get(hash) ?? []), text]);
    if (this.detachedAt) add(this.detachedAt, 'HEAD');
    for (const ref of this.refs) {
      const label = ref.kind === 'tag' ? `tag: ${ref.name}` : ref.name;
      if (!this.detachedAt && ref.kind === 'local' && ref.name === this.head) add(ref.target, `HEAD -> ${ref.name}`);
      else add(ref.target, label);
    }
    const reachable = new Set<string>();
    for (const ref of this.refs) for (const h of this.#reachable(ref.target)) reachable.add(h);
    for (const h of this.#reachable(this.headHash())) reachable.add(h);
    return [...reachable]
      .map((h) => this.commits.get(h)!)
      .sort((a, b) => b.timestamp - a.timestamp)
      .slice(0, limit)
      .map((c) => ({
        hash: c.hash,
        shortHash: c.hash.slice(0, 7),
        parents: [...c.parents],
        author: AUTHORS[c.author].name,
        email: AUTHORS[c.author].email,
        timestamp: c.timestamp,
        subject: c.subject,
        refs: decorations.get(c.hash) ?? [],
      }));
  }

  #counts(from: string, to: string): number {
    const theirs = this.#reachable(to);
    let n = 0;
    for (const h of this.#reachable(from)) if (!theirs.has(h)) n++;
    return n;
  }

  branches(): BranchInfo[] {
    const order = { local: 0, remote: 1, tag: 2 };
    return [...this.refs]
      .sort((a, b) => order[a.kind] - order[b.kind] || (a.name < b.name ? -1 : a.name > b.name ? 1 : 0))
      .map((ref) => {
        const upstream = ref.upstream ? this.#ref(ref.upstream, 'remote') : undefined;
        return {
          name: ref.name,
          kind: ref.kind,
          isHead: ref.kind === 'local' && !this.detachedAt && ref.name === this.head,
          upstream: ref.upstream,
          ahead: upstream ? this.#counts(ref.target, upstream.target) : 0,
          behind: upstream ? this.#counts(upstream.target, ref.target) : 0,
          updated: this.commits.get(ref.target)?.timestamp ?? 0,
        };
      });
  }

  tree(): TreeEntry[] {
    const entries: TreeEntry[] = [
      ...[...this.folders].map((path) => ({ path, dir: true })),
      ...[...this.files.keys()].map((path) => ({ path, dir: false })),
    ];
    return entries.sort((a, b) => (a.path < b.path ? -1 : 1));
  }

  readFile(file: string): FileContent {
    const text = this.files.get(file);
    if (text === undefined) throw `Couldn't read ${file}: No such file or directory (os error 2)`;
    if (file.endsWith('.png')) return { text: null, binary: true, size: 86, truncated: false };
    return { text, binary: false, size: new TextEncoder().encode(text).length, truncated: false };
  }

  commitFiles(hash: string): StatusEntry[] {
    const files = [...Object.keys(SAMPLE_FILES)];
    const start = parseInt(hash.slice(0, 4), 16) % files.length;
    const count = 1 + (parseInt(hash.slice(4, 6), 16) % 3);
    return Array.from({ length: count }, (_, i) => ({
      path: files[(start + i) % files.length],
      oldPath: null,
      status: i === 2 ? ('added' as const) : ('modified' as const),
      staged: false,
    }));
  }

  conflictInfo(): ConflictInfo {
    return { base: true, ours: true, theirs: true, oursLabel: this.head ?? 'HEAD', theirsLabel: 'feature/orbit-map' };
  }

  // ---- changing ----------------------------------------------------------------

  #dropEntries(path: string, staged: boolean): void {
    this.status = this.status.filter((e) => !(e.path === path && e.staged === staged));
  }

  stage(files: string[]): void {
    for (const path of files) {
      const unstaged = this.status.find((e) => e.path === path && !e.staged);
      if (!unstaged) continue;
      const existing = this.status.find((e) => e.path === path && e.staged);
      this.#dropEntries(path, false);
      if (existing) continue;
      const status = unstaged.status === 'untracked' ? 'added' : unstaged.status === 'conflicted' ? 'modified' : unstaged.status;
      const at = this.status.findIndex((e) => !e.staged);
      const entry: StatusEntry = { path, oldPath: null, status, staged: true };
      if (at < 0) this.status.push(entry);
      else this.status.splice(at, 0, entry);
    }
  }

  unstage(files: string[]): void {
    if (files.length === 0) throw 'fatal: you must specify path(s) to restore';
    for (const path of files) {
      const staged = this.status.find((e) => e.path === path && e.staged);
      if (!staged) continue;
      this.#dropEntries(path, true);
      if (this.status.some((e) => e.path === path)) continue;
      this.status.push({ path, oldPath: null, status: staged.status === 'added' ? 'untracked' : staged.status, staged: false });
    }
  }

  discard(tracked: string[], untracked: string[]): void {
    for (const path of tracked) this.#dropEntries(path, false);
    for (const path of untracked) {
      this.#dropEntries(path, false);
      this.files.delete(path);
    }
  }

  #advanceHead(hash: string): void {
    if (this.detachedAt) this.detachedAt = hash;
    else if (this.head) {
      const ref = this.#ref(this.head, 'local');
      if (ref) ref.target = hash;
      else this.refs.push({ name: this.head, kind: 'local', target: hash, upstream: null });
    }
  }

  commit(message: string, amend: boolean): string {
    if (message.trim() === '') throw 'Aborting commit due to empty commit message.';
    const head = this.headHash();
    const [subject, ...rest] = message.trim().split('\n');
    const body = rest.join('\n').trim();
    if (amend) {
      if (!head) throw 'fatal: You have nothing to amend.';
      const old = this.commits.get(head)!;
      const hash = this.#commit(old.parents, subject, 0, body);
      this.#advanceHead(hash);
    } else {
      if (!this.status.some((e) => e.staged)) {
        throw 'no changes added to commit (use "git add" and/or "git commit -a")';
      }
      this.#advanceHead(this.#commit(head ? [head] : [], subject, 0, body));
    }
    this.status = this.status.filter((e) => !e.staged);
    return this.headHash()!.slice(0, 7);
  }

  checkout(name: string, remote: boolean): void {
    if (remote) {
      const ref = this.#ref(name, 'remote');
      if (!ref) throw `fatal: '${name}' is not a commit and a branch cannot be created from it`;
      const local = name.split('/').slice(1).join('/');
      if (this.#ref(local, 'local')) throw `fatal: a branch named '${local}' already exists`;
      this.refs.push({ name: local, kind: 'local', target: ref.target, upstream: name });
      this.head = local;
    } else {
      if (!this.#ref(name, 'local')) throw `error: pathspec '${name}' did not match any file(s) known to git`;
      this.head = name;
    }
    this.detachedAt = null;
  }

  checkoutCommit(hash: string): void {
    const target = this.resolve(hash);
    if (!target) throw `error: pathspec '${hash}' did not match any file(s) known to git`;
    this.detachedAt = target;
  }

  createBranch(name: string, start: string | null, checkout: boolean): void {
    if (this.#ref(name, 'local')) throw `fatal: a branch named '${name}' already exists`;
    const target = start ? this.resolve(start) : this.headHash();
    if (!target) throw `fatal: not a valid object name: '${start ?? 'HEAD'}'`;
    this.refs.push({ name, kind: 'local', target, upstream: null });
    if (checkout) {
      this.head = name;
      this.detachedAt = null;
    }
  }

  renameBranch(oldName: string, newName: string): void {
    const ref = this.#ref(oldName, 'local');
    if (!ref) throw `error: refname refs/heads/${oldName} not found`;
    if (this.#ref(newName, 'local')) throw `fatal: a branch named '${newName}' already exists`;
    ref.name = newName;
    if (this.head === oldName) this.head = newName;
  }

  deleteBranch(name: string, force: boolean): void {
    const ref = this.#ref(name, 'local');
    if (!ref) throw `error: branch '${name}' not found.`;
    if (name === this.head && !this.detachedAt) throw `error: Cannot delete branch '${name}' checked out at '${this.path}'`;
    const head = this.headHash();
    if (!force && head && !this.#reachable(head).has(ref.target)) {
      throw `error: The branch '${name}' is not fully merged.`;
    }
    this.refs = this.refs.filter((r) => r !== ref);
  }

  deleteRemoteBranch(name: string): void {
    const ref = this.#ref(name, 'remote');
    if (!ref) throw `error: unable to delete '${name.split('/').slice(1).join('/')}': remote ref does not exist`;
    this.refs = this.refs.filter((r) => r !== ref);
  }

  createTag(name: string, target: string | null): void {
    if (this.#ref(name, 'tag')) throw `fatal: tag '${name}' already exists`;
    const hash = target ? this.resolve(target) : this.headHash();
    if (!hash) throw `fatal: Failed to resolve '${target}' as a valid ref.`;
    this.refs.push({ name, kind: 'tag', target: hash, upstream: null });
  }

  deleteTag(name: string): void {
    if (!this.#ref(name, 'tag')) throw `error: tag '${name}' not found.`;
    this.refs = this.refs.filter((r) => !(r.kind === 'tag' && r.name === name));
  }

  stashSave(includeUntracked: boolean): void {
    const kept = this.status.filter((e) => e.status === 'untracked' && !includeUntracked);
    if (kept.length === this.status.length) throw 'No local changes to save';
    this.status = kept;
    this.stashes++;
  }

  stashPop(): void {
    if (this.stashes === 0) throw 'No stash entries found.';
    this.stashes--;
    if (!this.status.some((e) => e.path === 'src/orbit/projection.ts')) {
      this.status.push({ path: 'src/orbit/projection.ts', oldPath: null, status: 'modified', staged: false });
    }
  }

  #mergeCommit(source: string): 'merged' {
    const theirs = this.resolve(source);
    const ours = this.headHash();
    if (!theirs) throw `merge: ${source} - not something we can merge`;
    if (!ours) throw 'fatal: No current branch.';
    if (this.#reachable(ours).has(theirs)) throw 'Already up to date.';
    const into = this.detachedAt ? 'HEAD' : this.head;
    this.#advanceHead(this.#commit([ours, theirs], `Merge branch '${source}' into ${into}`, 0));
    return 'merged';
  }

  merge(name: string): void {
    this.#mergeCommit(name);
  }

  mergeInto(source: string, target: string): 'merged' {
    if (!this.#ref(target, 'local')) throw `error: pathspec '${target}' did not match any file(s) known to git`;
    this.head = target;
    this.detachedAt = null;
    return this.#mergeCommit(source);
  }

  rebaseOnto(branch: string, onto: string): 'rebased' {
    const ref = this.#ref(branch, 'local');
    const base = this.resolve(onto);
    if (!ref || !base) throw `fatal: invalid upstream '${onto}'`;
    const tip = this.commits.get(ref.target)!;
    ref.target = this.#commit([base], tip.subject, tip.author);
    this.head = branch;
    this.detachedAt = null;
    return 'rebased';
  }

  /** Puts the repository in the middle of a merge that stopped on three conflicted files. */
  startConflict(): void {
    this.operation = 'merge';
    this.status = this.status.filter((e) => !CONFLICT_FILES.includes(e.path));
    for (const file of CONFLICT_FILES) {
      this.status.unshift({ path: file, oldPath: null, status: 'conflicted', staged: false });
      const text = this.files.get(file) ?? '';
      const lines = text.split('\n');
      const cut = Math.max(1, Math.floor(lines.length / 2));
      this.files.set(
        file,
        [
          ...lines.slice(0, cut),
          `<<<<<<< ${this.head ?? 'HEAD'}`,
          lines[cut] ?? '',
          '=======',
          `${lines[cut] ?? ''} // from feature/orbit-map`,
          '>>>>>>> feature/orbit-map',
          ...lines.slice(cut + 1),
        ].join('\n'),
      );
    }
  }

  resolveConflict(file: string, side: 'ours' | 'theirs'): void {
    const entry = this.status.find((e) => e.path === file && e.status === 'conflicted');
    if (!entry) throw `error: path '${file}' does not have ${side === 'ours' ? 'our' : 'their'} version`;
    const text = this.files.get(file) ?? '';
    const keep = side === 'ours' ? 1 : 2;
    let part = 0;
    const out: string[] = [];
    for (const line of text.split('\n')) {
      if (line.startsWith('<<<<<<< ')) part = 1;
      else if (line === '=======' && part === 1) part = 2;
      else if (line.startsWith('>>>>>>> ') && part === 2) part = 0;
      else if (part === 0 || part === keep) out.push(line);
    }
    this.files.set(file, out.join('\n'));
    this.stage([file]);
  }

  continueOperation(): void {
    if (!this.operation) throw 'fatal: There is no merge in progress (MERGE_HEAD missing).';
    if (this.status.some((e) => e.status === 'conflicted')) {
      throw 'error: Committing is not possible because you have unmerged files.';
    }
    const head = this.headHash();
    const theirs = this.#ref('feature/orbit-map', 'local')?.target;
    if (head) this.#advanceHead(this.#commit(theirs ? [head, theirs] : [head], "Merge branch 'feature/orbit-map'", 0));
    this.status = this.status.filter((e) => !e.staged);
    this.operation = null;
  }

  abortOperation(): void {
    if (!this.operation) throw 'fatal: There is no merge to abort (MERGE_HEAD missing).';
    this.status = this.status.filter((e) => e.status !== 'conflicted' && !CONFLICT_FILES.includes(e.path));
    for (const file of CONFLICT_FILES) this.files.set(file, SAMPLE_FILES[file] ?? '');
    this.operation = null;
  }

  // ---- remotes -----------------------------------------------------------------

  #upstreamOfHead(): DemoRef | undefined {
    const local = this.head ? this.#ref(this.head, 'local') : undefined;
    return local?.upstream ? this.#ref(local.upstream, 'remote') : undefined;
  }

  fetch(): void {
    const upstream = this.#upstreamOfHead() ?? this.#ref('origin/main', 'remote');
    if (!upstream) throw failure("fatal: 'origin' does not appear to be a git repository");
    for (; this.pendingRemote > 0; this.pendingRemote--) {
      upstream.target = this.#commit([upstream.target], SUBJECTS[(this.pendingRemote * 7) % SUBJECTS.length], 2);
    }
  }

  pull(): void {
    this.fetch();
    const upstream = this.#upstreamOfHead();
    const head = this.headHash();
    if (!upstream || !head) throw failure('There is no tracking information for the current branch.');
    if (this.#reachable(head).has(upstream.target)) return;
    if (this.#reachable(upstream.target).has(head)) this.#advanceHead(upstream.target);
    else this.#advanceHead(this.#commit([head, upstream.target], `Merge branch '${this.head}' of origin`, 0));
  }

  push(): void {
    if (this.ssoOnNextPush) {
      this.ssoOnNextPush = false;
      throw {
        ...failure(
          'remote: The organization has enabled SAML single sign-on. Authorize your token at https://git.orbit.example/orgs/orbit/sso',
          'sso',
        ),
        url: 'https://git.orbit.example/orgs/orbit/sso',
      } satisfies GitFailure;
    }
    const head = this.headHash();
    const local = this.head ? this.#ref(this.head, 'local') : undefined;
    if (!head || !local) throw failure('fatal: You are not currently on a branch.');
    const upstream = this.#upstreamOfHead();
    if (upstream && !this.#reachable(head).has(upstream.target)) {
      throw failure(
        " ! [rejected]        main -> main (fetch first)\nerror: failed to push some refs\nhint: Updates were rejected because the remote contains work that you do not have locally.",
        'behind',
      );
    }
    if (upstream) upstream.target = head;
    else {
      this.refs.push({ name: `origin/${local.name}`, kind: 'remote', target: head, upstream: null });
      local.upstream = `origin/${local.name}`;
    }
  }
}
