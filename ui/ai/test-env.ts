import { vi } from 'vitest';
import type { AiEnv } from './ai-env';
import type { AiConfig } from '../shell/records';
import { defaultSettings, type Settings } from '../shell/settings';

/** An AI environment for tests: a chosen provider, recorded calls and a clock that moves on each read. */
export function testEnv(config: Partial<AiConfig> = {}, ai: Partial<Settings['ai']> = {}) {
  let clock = 1_000;
  const provider: AiConfig = { provider: 'compatible', model: 'test-model', baseUrl: 'http://127.0.0.1:9/v1', ...config };
  const choices: Settings['ai'] = { ...defaultSettings().ai, ...ai };
  return {
    openAiSettings: vi.fn(),
    openAssistant: vi.fn(),
    confirm: vi.fn(async (_message: string, _title: string, _okLabel: string) => true),
    config: () => provider,
    settings: () => choices,
    now: () => (clock += 10),
  } satisfies AiEnv;
}
