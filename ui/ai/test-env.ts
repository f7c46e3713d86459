import { vi } from 'vitest';
import type { AiEnv } from './ai-env';
import { defaultSettings, type Settings } from '../shell/settings';
import type { AiConfig } from '../shell/records';

/** An AI environment for tests: a chosen provider, recorded calls and a clock that moves on each read. */
export function testEnv(config: Partial<AiConfig> = {}, ai: Partial<Settings['ai']> = {}) {
  let clock = 1_000;
  const env = {
    provider: { provider: 'compatible', model: 'test-model', baseUrl: 'http://127.0.0.1:9/v1', ...config } as AiConfig,
    ai: { ...defaultSettings().ai, ...ai } as Settings['ai'],
    openAiSettings: vi.fn(),
    openAssistant: vi.fn(),
    confirm: vi.fn(async () => true),
    config: () => env.provider,
    settings: () => env.ai,
    now: () => (clock += 10),
  } satisfies AiEnv & Record<string, unknown>;
  return env;
}
