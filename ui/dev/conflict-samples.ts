import type { ConflictInfo, FileContent } from '../shell/records';

/** One conflicted file of the development page: how Git describes it, and what the working tree holds. */
export interface ConflictSample {
  info: ConflictInfo;
  content: FileContent | null;
}

const labels = { oursLabel: 'main', theirsLabel: 'feature/lane-cache' };
const both: ConflictInfo = { base: true, ours: true, theirs: true, ...labels };

const text = (lines: string[]): FileContent => {
  const value = lines.join('\n');
  return { text: value, binary: false, size: value.length, truncated: false };
};

// Long unchanged stretches around three conflicts: one plain, one with the common
// ancestor (diff3 markers), one whose current side removed its lines.
const LANES = [
  "import { clamp } from './math';",
  "import type { Commit } from './commit';",
  '',
  '/** Where each commit of the history is drawn. */',
  'export interface Lane {',
  '  index: number;',
  '  color: string;',
  '}',
  '',
  'const PALETTE = ["#ff6b9a", "#6bc5ff", "#8ef0a2", "#ffd36b"];',
  '',
  'export function laneColor(index: number): string {',
  '<<<<<<< main',
  '  return PALETTE[index % PALETTE.length];',
  '=======',
  '  const hue = (index * 47) % 360;',
  '  return `oklch(0.74 0.15 ${hue})`;',
  '>>>>>>> feature/lane-cache',
  '}',
  '',
  'export function widest(lanes: Lane[]): number {',
  '  let max = 0;',
  '  for (const lane of lanes) {',
  '    max = Math.max(max, lane.index + 1);',
  '  }',
  '  return max;',
  '}',
  '',
  'export function assign(commits: Commit[]): Lane[] {',
  '<<<<<<< main',
  '  const lanes: Lane[] = [];',
  '  for (const [i, commit] of commits.entries()) {',
  '    lanes.push({ index: clamp(commit.depth, 0, 32), color: laneColor(i) });',
  '  }',
  '||||||| 3f2a9c1',
  '  const lanes: Lane[] = [];',
  '  for (const commit of commits) lanes.push({ index: commit.depth, color: laneColor(0) });',
  '=======',
  '  const lanes = commits.map((commit, i) => ({ index: commit.depth, color: laneColor(i) }));',
  '  cache.set(commits, lanes);',
  '>>>>>>> feature/lane-cache',
  '  return lanes;',
  '}',
  '',
  '<<<<<<< main',
  '=======',
  'const cache = new WeakMap<Commit[], Lane[]>();',
  '>>>>>>> feature/lane-cache',
  '',
  'export function reset(): void {',
  '  // Nothing to keep between histories.',
  '}',
  '',
  'export function describe(lane: Lane): string {',
  '  return `lane ${lane.index}`;',
  '}',
  '',
  'export function same(a: Lane, b: Lane): boolean {',
  '  return a.index === b.index && a.color === b.color;',
  '}',
  '',
];

export const CONFLICT_SAMPLES: Record<string, ConflictSample> = {
  'src/graph/lanes.ts': { info: both, content: text(LANES) },
  'docs/setup.md': {
    info: both,
    content: text(['# Setup', '', 'Run `npm install`, then `npm run dev`.', '']),
  },
  'assets/logo.png': { info: both, content: { text: null, binary: true, size: 18211, truncated: false } },
  'src/legacy/canvas.ts': {
    info: { base: true, ours: true, theirs: false, ...labels },
    content: text(['export function drawCanvas(): void {}', '']),
  },
  'data/catalogue.csv': {
    info: both,
    content: { text: 'id,name\n1,Vega\n', binary: false, size: 3_400_000, truncated: true },
  },
  'src/broken.ts': {
    info: both,
    content: text(['<<<<<<< main', 'export const a = 1;', '<<<<<<< main', '=======', 'export const a = 2;', '>>>>>>> feature/lane-cache', '']),
  },
};
