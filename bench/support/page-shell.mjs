// The page's shell, watched from inside the page by the benchmarks that time its calls.

/**
 * Runs in the page before its own scripts, ahead of a benchmark's own script (so pass it to
 * `addInitScript` first). The page installs its shell by assignment; what it reads back is a
 * wrapper, and `window.__shell` holds:
 * - `real`: the shell itself, to call past the interface;
 * - `calls`: how many times the page called each command;
 * - `watch(cmd, args, answer)`: set by the benchmark, told of each call the page makes and
 *   handed its answer before the page sees it;
 * - `installed()`: set by the benchmark, told when the page installs its shell;
 * - `replace`: methods that stand in for the shell's own (`startFolder`, say);
 * - `settle()`: resolves on a page at rest, with none of its calls in flight and the browser idle.
 */
export function watchShellInPage() {
  let inFlight = 0;
  let quiet = [];
  const shell = {
    real: null,
    calls: {},
    watch: null,
    installed: null,
    replace: {},
    async settle() {
      for (;;) {
        await new Promise((done) => requestIdleCallback(() => done(), { timeout: 10_000 }));
        if (inFlight === 0) return;
        await new Promise((done) => quiet.push(done));
      }
    },
  };
  const landed = () => {
    if (--inFlight > 0) return;
    const waiting = quiet;
    quiet = [];
    for (const done of waiting) done();
  };
  const invoke = (cmd, args) => {
    shell.calls[cmd] = (shell.calls[cmd] ?? 0) + 1;
    const answer = shell.real.invoke(cmd, args);
    inFlight++;
    void answer.then(landed, landed);
    shell.watch?.(cmd, args, answer);
    return answer;
  };
  let wrapped;
  Object.defineProperty(window, '__TARN_SHELL__', {
    configurable: true,
    get: () => wrapped,
    set: (real) => {
      shell.real = real;
      shell.installed?.();
      wrapped = new Proxy(real, { get: (target, name) => (name === 'invoke' ? invoke : (shell.replace[name] ?? target[name])) });
    },
  });
  window.__shell = shell;
}
