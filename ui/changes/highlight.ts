import type { HighlighterCore } from 'shiki/core';
import { grammarInfo, languageOf } from './language';
import type { HighlightToken } from './line-tokens';
import { TARN_THEME } from './tarn-theme';
import './code-theme.css';

/** Above these sizes code is shown plain: tokenising would hold the page up for too long. */
export const HIGHLIGHT_MAX_CHARS = 250_000;
export const HIGHLIGHT_MAX_LINES = 8_000;

const TOKENIZE_LINE_LIMIT_MS = 5_000;

let highlighter: Promise<HighlighterCore> | null = null;
const grammars = new Map<string, Promise<void>>();

/** The one highlighter of the page, with its pattern engine, made on first use. */
function getHighlighter(): Promise<HighlighterCore> {
  highlighter ??= (async () => {
    const [{ createHighlighterCore }, { createJavaScriptRegexEngine }] = await Promise.all([
      import('shiki/core'),
      import('@shikijs/engine-javascript'),
    ]);
    // Forgiving: a grammar with a few patterns the engine cannot translate still colours the rest.
    return createHighlighterCore({
      themes: [TARN_THEME],
      langs: [],
      engine: createJavaScriptRegexEngine({ forgiving: true }),
    });
  })();
  highlighter.catch(() => (highlighter = null));
  return highlighter;
}

function loadGrammar(instance: HighlighterCore, id: string, load: () => Promise<unknown>): Promise<void> {
  let loading = grammars.get(id);
  if (!loading) {
    loading = instance.loadLanguage(load as Parameters<HighlighterCore['loadLanguage']>[0]);
    grammars.set(id, loading);
    loading.catch(() => grammars.delete(id));
  }
  return loading;
}

function lineCount(text: string): number {
  let count = 1;
  for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1)) count++;
  return count;
}

/** Lines tokenised between two looks at the clock. */
const PIECE_LINES = 200;
/** After about this long the tokeniser lets a frame through before it goes on. */
const SLICE_MS = 12;

const nextTask = () => new Promise<void>((done) => setTimeout(done));

/**
 * Tokens of each line of `text`, coloured for the file at `path`, or null when the
 * text is to be shown plain (no grammar, over the limits, or any failure) or when
 * `given up` says the answer is no longer wanted. A long text is tokenised in
 * pieces, the grammar's state carried from one to the next, with frames between.
 */
export async function highlight(text: string, path: string, givenUp: () => boolean = () => false): Promise<HighlightToken[][] | null> {
  const language = languageOf(path);
  const info = language ? grammarInfo(language) : undefined;
  if (!info || text.length > HIGHLIGHT_MAX_CHARS || lineCount(text) > HIGHLIGHT_MAX_LINES) return null;
  try {
    const instance = await getHighlighter();
    await loadGrammar(instance, info.id, info.import);
    // The tokeniser gives up on a line after its time limit (500 ms by default) and leaves
    // the rest uncoloured. The first lines of a grammar also pay for compiling its
    // patterns, which on a busy machine can take longer than that.
    const options = { lang: info.id, theme: 'tarn', tokenizeTimeLimit: TOKENIZE_LINE_LIMIT_MS };
    const lines = text.split('\n');
    const out: HighlightToken[][] = [];
    let state: ReturnType<HighlighterCore['getLastGrammarState']> | undefined;
    let sliceStart = performance.now();
    for (let at = 0; at < lines.length; at += PIECE_LINES) {
      if (performance.now() - sliceStart > SLICE_MS) {
        await nextTask();
        if (givenUp()) return null;
        sliceStart = performance.now();
      }
      const piece = lines.slice(at, at + PIECE_LINES).join('\n');
      const tokens = instance.codeToTokensBase(piece, { ...options, grammarState: state });
      state = instance.getLastGrammarState(tokens);
      for (const line of tokens) out.push(line);
    }
    return out;
  } catch (error) {
    console.error('Highlighting failed for', path, error);
    return null;
  }
}
