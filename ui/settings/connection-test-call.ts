import { AiClient } from '../shell/repo-client';
import type { AiConfig } from '../shell/records';
import { errorText } from '../shell/errors';

export interface ConnectionVerdict {
  ok: boolean;
  text: string;
}

const SYSTEM = 'You are a connection test. Reply with exactly the word OK.';

/** Asks the provider for one short answer and reports how long it took, or why it failed. */
export async function testConnection(config: AiConfig): Promise<ConnectionVerdict> {
  const sent = performance.now();
  try {
    const answer = await AiClient.complete(config, SYSTEM, [{ role: 'user', content: 'Connection test' }], 'low', null);
    const seconds = ((performance.now() - sent) / 1000).toFixed(1);
    return { ok: true, text: `Connected in ${seconds}s: “${answer.trim().slice(0, 60)}”` };
  } catch (error) {
    return { ok: false, text: errorText(error) };
  }
}
