import { errorText } from '../shell/errors';
import type { AiConfig, ChatMessage } from '../shell/records';
import { AiClient } from '../shell/repo-client';

export const CONNECTION_TEST_SYSTEM = 'You are a connection test. Reply with exactly the word OK.';
export const CONNECTION_TEST_MESSAGES: ChatMessage[] = [{ role: 'user', content: 'Connection test' }];
export const CONNECTION_TEST_EFFORT = 'low';
/** Characters of the answer shown in a successful verdict. */
export const VERDICT_ANSWER_LIMIT = 60;

/** What the settings page shows beside "Test connection". */
export type ConnectionVerdict = { ok: true; text: string } | { ok: false; text: string };

/** The verdict on a test: the time taken and the answer on success, the error text otherwise. */
export function connectionVerdict(outcome: { answer: string; millis: number } | { error: unknown }): ConnectionVerdict {
  if ('error' in outcome) return { ok: false, text: errorText(outcome.error) };
  const seconds = (outcome.millis / 1000).toFixed(1);
  const answer = outcome.answer.trim().slice(0, VERDICT_ANSWER_LIMIT);
  return { ok: true, text: `Connected in ${seconds}s: \u201c${answer}\u201d` };
}

type Complete = typeof AiClient.complete;

/** Sends the test request with the given provider choice, timing it from send to answer. */
export async function runConnectionTest(
  config: AiConfig,
  complete: Complete = AiClient.complete,
  now: () => number = () => performance.now(),
): Promise<ConnectionVerdict> {
  const started = now();
  try {
    const answer = await complete(config, CONNECTION_TEST_SYSTEM, CONNECTION_TEST_MESSAGES, CONNECTION_TEST_EFFORT, null);
    return connectionVerdict({ answer, millis: now() - started });
  } catch (error) {
    return connectionVerdict({ error });
  }
}
