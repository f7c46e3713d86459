import { createJavaScriptRegexEngine } from '@shikijs/engine-javascript';
import { createHighlighterCore } from 'shiki/core';
import { bench, describe } from 'vitest';
import { printRatioAfter, timed, timedAsync } from '../bench/ratio';
import { seededRandom } from '../history/sample-history';
import { codeText, parseDiff } from './diff-parse';
import { DiffViewState } from './diff-view.svelte';
import { highlight } from './highlight';
import { TARN_THEME } from './tarn-theme';

/**
 * An 8000-line diff of TypeScript: hunks of context around runs of changed lines
 * whose new versions differ from the old ones by a word or two, as edits do.
 */
function typescriptDiff(lineCount: number): string {
  const random = seededRandom(5);
  const names = ['count', 'total', 'path', 'entry', 'result', 'value', 'index', 'options'];
  const pick = () => names[Math.floor(random() * names.length)];
  // Short lines, so that the whole text stays under the highlighting limit of 250000 characters.
  const source = (n: number) => {
    switch (n % 6) {
      case 0:
        return `export function f${n}(a: number) {`;
      case 1:
        return `  const ${pick()} = get(a, ${n});`;
      case 2:
        return `  if (${pick()} > ${n}) return '${pick()}';`;
      case 3:
        return `  // keeps the ${pick()} of ${n}`;
      case 4:
        return `  return ${pick()} * ${n};`;
      default:
        return '}';
    }
  };
  const out = ['diff --git a/src/big.ts b/src/big.ts', '--- a/src/big.ts', '+++ b/src/big.ts'];
  let n = 1;
  while (out.length < lineCount - 12) {
    out.push(`@@ -${n},12 +${n},12 @@ export function part${n}() {`);
    for (let i = 0; i < 4; i++) out.push(` ${source(n++)}`);
    const changed = 1 + Math.floor(random() * 3);
    const olds = Array.from({ length: changed }, () => source(n++));
    for (const line of olds) out.push(`-${line}`);
    for (const line of olds) out.push(`+${line.replace(/\b(count|total|value|path)\b|\d+/, 'amount')}`);
    for (let i = 0; i < 3; i++) out.push(` ${source(n++)}`);
  }
  return out.join('\n') + '\n';
}

const DIFF = typescriptDiff(8000);
const PATH = 'src/big.ts';
const CODE = codeText(parseDiff(DIFF).lines);

// Shiki on its own, with the same theme and engine, its grammar loaded beforehand.
const shiki = await createHighlighterCore({
  themes: [TARN_THEME],
  langs: [import('@shikijs/langs/typescript')],
  engine: createJavaScriptRegexEngine({ forgiving: true }),
});
// Loads the viewer's own highlighter and grammar, so neither side counts loading.
if ((await highlight(CODE, PATH)) === null) throw new Error(`the benchmark diff was not highlighted (${CODE.length} characters, ${CODE.split('\n').length} lines)`);

const viewer = timedAsync(() => new DiffViewState().update(DIFF, PATH));
const tokenise = timed(() => shiki.codeToTokensBase(CODE, { lang: 'typescript', theme: 'tarn', tokenizeTimeLimit: 5_000 }));
const OPTIONS = { time: 0, iterations: 4, warmupTime: 0, warmupIterations: 1 };
// The two sides alternate over several rounds, so that a burst of other work on
// the machine weighs on both rather than on whichever happened to run then.
const ROUNDS = 3;

describe(`diff viewer over an ${DIFF.split('\n').length - 1}-line diff`, () => {
  for (let round = 1; round <= ROUNDS; round++) {
    bench(`parse + word diff + highlight + colouring, round ${round}`, viewer.run, OPTIONS);
    bench(`Shiki's own tokenising of the same text (baseline), round ${round}`, tokenise.run, {
      ...OPTIONS,
      ...(round === ROUNDS ? printRatioAfter('diff viewer / Shiki tokenising', viewer, tokenise, 1.5) : {}),
    });
  }
});
