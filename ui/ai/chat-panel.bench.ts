import { flushSync, mount, unmount } from 'svelte';
import { bench, describe } from 'vitest';
import AssistantPanel from './AssistantPanel.svelte';
import ChatTurns from './ChatTurns.svelte';
import type { Conversation, Turn } from './conversations';
import { printRatioAfter, timed } from '../bench/ratio';
import { RepoTab } from '../shell/repo-tab.svelte';
import { chrome, settings } from '../shell/session';

// A keystroke in the question box of a long conversation against drawing one
// reply: the box keeps its text to itself, so typing redraws no turn.

function longReply(n: number): string {
  const parts: string[] = [];
  for (let i = 0; i < 6; i++) {
    parts.push(`## Part ${i + 1} of reply ${n}`);
    parts.push(`This change **moves** the \`orbit\` code into *its own* module, see [the notes](https://x.test/${n}/${i}).`);
    parts.push('- keeps the default speed\n- adds a control\n  with a label\n1. build\n2. test');
    parts.push('```ts\n' + Array.from({ length: 12 }, (_, k) => `const value${k} = compute(${k}, "${n}");`).join('\n') + '\n```');
  }
  return parts.join('\n\n');
}

const turns: Turn[] = [];
for (let i = 0; i < 50; i++) {
  turns.push({ role: 'user', content: `Question ${i}: what does this part do?`, display: `Question ${i}: what does this part do?` });
  turns.push({ role: 'assistant', content: longReply(i) });
}
const conversation: Conversation = { id: 'bench-1', title: 'A long talk', createdAt: 1, updatedAt: 2, turns };

settings.value.ai.provider = 'compatible';
const tab = new RepoTab(() => undefined);
tab.repo = { path: '/bench/repo', name: 'repo', head: 'main' };
tab.chats = [conversation as unknown as (typeof tab.chats)[number]];
tab.activeChatId = conversation.id;
const host = document.createElement('div');
document.body.append(host);
mount(AssistantPanel, { target: host, props: { chrome, settings, tab } });
flushSync();
const box = host.querySelector('textarea')!;
if (host.querySelectorAll('.reply').length !== 50) throw new Error('the conversation did not draw its 50 replies');

let typed = '';
const keystroke = timed(() => {
  typed = typed.length > 200 ? '' : `${typed}a`;
  box.value = typed;
  box.dispatchEvent(new Event('input', { bubbles: true }));
  flushSync();
});

const oneReply = timed(() => {
  const target = document.createElement('div');
  const drawn = mount(ChatTurns, { target, props: { turns: [turns[1]], busy: false } });
  flushSync();
  unmount(drawn);
});

const OPTIONS = { time: 0, iterations: 200, warmupTime: 0, warmupIterations: 20 };

describe('assistant panel with a 50-turn conversation', () => {
  bench('one keystroke in the question box', keystroke.run, OPTIONS);
  bench('drawing one reply (baseline)', oneReply.run, {
    ...OPTIONS,
    ...printRatioAfter('keystroke / one reply', keystroke, oneReply, 1),
  });
});
