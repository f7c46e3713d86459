import { describe, expect, it, vi } from 'vitest';
import type { AiConfig, ProviderId } from '../shell/records';
import { AiPageState, type AiPageClient } from './ai-page.svelte';

/** A promise the test settles by hand, to hold an answer back until the user has moved on. */
function held<T>() {
  let settle!: (value: T) => void;
  let fail!: (error: unknown) => void;
  const promise = new Promise<T>((a, b) => ((settle = a), (fail = b)));
  return { promise, settle, fail };
}

function page(client: Partial<AiPageClient>, provider: ProviderId = 'none') {
  const config = { provider, model: '', baseUrl: 'http://127.0.0.1:1/v1' };
  const full: AiPageClient = {
    hasKey: async () => false,
    setKey: async () => null,
    clearKey: async () => null,
    listModels: async () => [],
    cliVersion: async () => null,
    testConnection: async () => ({ ok: true, text: 'Connected' }),
    ...client,
  };
  const state: AiPageState = new AiPageState(full, (): AiConfig => ({ ...config, provider: state.provider }));
  return state;
}

describe('the AI page', () => {
  it('shows only the probe of the tool chosen last', async () => {
    const claude = held<string | null>();
    const codex = held<string | null>();
    const state = page({ cliVersion: (p) => (p === 'claude-code' ? claude.promise : codex.promise) });
    state.rebuild('claude-code');
    expect(state.probing).toBe(true);
    state.rebuild('codex');
    codex.settle('0.9.0');
    await vi.waitFor(() => expect(state.probing).toBe(false));
    claude.settle('2.1.0 (Claude Code)');
    await Promise.resolve();
    expect(state.toolVersion).toBe('0.9.0');
  });

  it('drops a model list and a key answer that arrive after another provider was chosen', async () => {
    const models = held<string[]>();
    const key = held<boolean>();
    const state = page({ listModels: () => models.promise, hasKey: (p) => (p === 'openai' ? key.promise : Promise.resolve(false)) });
    state.rebuild('openai');
    const loading = state.loadModels();
    state.rebuild('compatible');
    models.settle(['gpt-late']);
    key.settle(true);
    await loading;
    expect(state.models).toEqual([]);
    expect(state.hasKey).toBe(false);
    expect(state.loadingModels).toBe(false);
  });

  it('saves a trimmed key, empties the field and loads the models of a keyed API', async () => {
    const setKey = vi.fn(async () => null);
    const state = page({ setKey, listModels: async () => ['gpt-a', 'gpt-b'] });
    state.rebuild('openai');
    state.keyInput = '  sk-test  ';
    await state.saveKey();
    expect(setKey).toHaveBeenCalledWith('openai', 'sk-test');
    expect([state.hasKey, state.keyInput]).toEqual([true, '']);
    await vi.waitFor(() => expect(state.models).toEqual(['gpt-a', 'gpt-b']));
  });

  it('shows failures in the error line and keeps a key whose removal failed', async () => {
    const state = page({
      hasKey: async () => true,
      clearKey: async () => Promise.reject('Couldn\u2019t remove the key.'),
      listModels: async () => [],
    });
    state.rebuild('anthropic');
    await vi.waitFor(() => expect(state.hasKey).toBe(true));
    await state.removeKey();
    expect(state.hasKey).toBe(true);
    expect(state.error).toBe('Couldn\u2019t remove the key.');
    await state.loadModels();
    expect(state.error).toBe("The provider didn't return any models.");
  });

  it('clears everything it knew when the provider changes', async () => {
    const state = page({ testConnection: async () => ({ ok: false, text: 'Refused' }) });
    state.rebuild('compatible');
    await state.runTest();
    state.keyInput = 'half typed';
    state.replacing = true;
    expect(state.verdict?.text).toBe('Refused');
    state.rebuild('openai');
    expect([state.verdict, state.keyInput, state.replacing, state.error]).toEqual([null, '', false, null]);
  });
});
