import { bench, describe } from 'vitest';
import { printRatioAfter, timed } from '../bench/ratio';
import { buildVisibleList, indexTree } from './visible-list';

// Filtering the project tree on each key press must cost no more than three
// plain scans of its paths: the listing is sorted once, when it arrives.
const FOLDERS = ['src', 'lib', 'docs', 'tests', 'packages/app', 'packages/core', 'assets/images', 'tools'];
const entries = Array.from({ length: 100_000 }, (_, i) => ({
  path: `${FOLDERS[i % FOLDERS.length]}/module${Math.floor(i / 97)}/File${i}.${['ts', 'md', 'svelte', 'json'][i % 4]}`,
  dir: false,
}));
const paths = entries.map((e) => e.path);
const index = indexTree(entries);
const expanded = new Set<string>();
// Matches fewer files than the cap, so both scan every path.
const NEEDLE = 'file4242';

const filter = timed(() => buildVisibleList(index, expanded, NEEDLE));
const scan = timed(() => paths.filter((p) => p.includes(NEEDLE)));
const OPTIONS = { time: 1500, warmupTime: 300 };

describe('filtering a 100,000-file tree', () => {
  bench('buildVisibleList with a filter', filter.run, OPTIONS);
  bench('a plain includes scan of the paths (baseline)', scan.run, {
    ...OPTIONS,
    ...printRatioAfter('buildVisibleList filter / includes scan', filter, scan, 3),
  });
});
