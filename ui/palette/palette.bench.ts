import { bench, describe } from 'vitest';
import { printRatioAfter, timed } from '../bench/ratio';
import { fileIndex, paletteResults } from './sources';

// One keystroke of file search in the palette over 100,000 paths must cost no
// more than three plain scans of them, and stay under one frame: the paths are
// put in lower case once, when the listing arrives.
const FOLDERS = ['src', 'lib', 'docs', 'tests', 'packages/app', 'packages/core', 'assets/images', 'tools'];
const tree = Array.from({ length: 100_000 }, (_, i) => ({
  path: `${FOLDERS[i % FOLDERS.length]}/module${Math.floor(i / 97)}/File${i}.${['ts', 'md', 'svelte', 'json'][i % 4]}`,
  dir: false,
}));
const paths = tree.map((e) => e.path);
const files = fileIndex(tree);
const NEEDLE = 'file4242';
const FRAME_MS = 16.7;

const ranking = timed(() =>
  paletteResults({ scope: 'files', query: NEEDLE, actions: [], branches: [], commits: [], files, aiReady: false }),
);
const scan = timed(() => paths.filter((p) => p.includes(NEEDLE)));
const OPTIONS = { time: 1500, warmupTime: 300 };

describe('palette file search over 100,000 paths', () => {
  bench('ranking one keystroke', ranking.run, OPTIONS);
  bench('a plain includes scan of the paths (baseline)', scan.run, {
    ...OPTIONS,
    teardown: (task: unknown, mode?: 'run' | 'warmup') => {
      printRatioAfter('palette file ranking / includes scan', ranking, scan, 3).teardown(task, mode);
      if (mode !== 'run') return;
      const ms = ranking.median();
      process.stdout.write(`FRAME palette file ranking: ${ms.toFixed(3)} ms (goal < ${FRAME_MS} ms, ${ms < FRAME_MS ? 'within the goal' : 'OVER THE GOAL'})\n`);
    },
  });
});
