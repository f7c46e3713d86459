/**
 * Benchmarked functions that keep their own sample times, so that two of them
 * measured in one run can be printed as a ratio. Medians are compared: the
 * machine is shared, and a mean follows whatever else happened to run.
 */
export interface Timed {
  run: () => void | Promise<void>;
  median: () => number;
  /** Forgets the samples so far (those of the warm-up, say). */
  reset: () => void;
}

function median(samples: number[]): number {
  if (samples.length === 0) return NaN;
  const sorted = [...samples].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

export function timed(fn: () => unknown): Timed {
  const samples: number[] = [];
  return {
    run: () => {
      const start = performance.now();
      fn();
      samples.push(performance.now() - start);
    },
    median: () => median(samples),
    reset: () => void samples.splice(0),
  };
}

/** For a function that measures itself (in a page, say) and returns its milliseconds. */
export function sampledAsync(fn: () => Promise<number>): Timed {
  const samples: number[] = [];
  return {
    run: async () => {
      samples.push(await fn());
    },
    median: () => median(samples),
    reset: () => void samples.splice(0),
  };
}

/** Bench options that leave the warm-up's samples out of `measured`'s median. */
export function measuredRunsOnly(measured: Timed) {
  return {
    setup: (_task: unknown, mode?: 'run' | 'warmup') => {
      if (mode === 'run') measured.reset();
    },
  };
}

export function timedAsync(fn: () => Promise<unknown>): Timed {
  return sampledAsync(async () => {
    const start = performance.now();
    await fn();
    return performance.now() - start;
  });
}

/**
 * Bench options for the baseline, which runs after the measured function: once
 * its timed run ends, the ratio of the two medians is printed against its goal.
 * (Suite hooks do not run in benchmark mode, so the baseline's teardown does it.)
 */
export function printRatioAfter(name: string, measured: Timed, baseline: Timed, goal: number) {
  return {
    teardown: (_task: unknown, mode?: 'run' | 'warmup') => {
      if (mode !== 'run') return;
      const ratio = measured.median() / baseline.median();
      const verdict = ratio <= goal ? 'within the goal' : 'OVER THE GOAL';
      process.stdout.write(
        `RATIO ${name}: ${ratio.toFixed(3)} (median ${measured.median().toFixed(3)} ms / ${baseline.median().toFixed(3)} ms; goal ≤ ${goal}, ${verdict})\n`,
      );
    },
  };
}
