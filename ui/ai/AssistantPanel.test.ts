import { flushSync, mount, unmount } from 'svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import AssistantPanel from './AssistantPanel.svelte';
import { conversationsOf } from './assistant.svelte';
import { installFakeCore, type FakeCore } from '../testing/fake-core';
import { RepoTab } from '../shell/repo-tab.svelte';
import { app, chrome, settings } from '../shell/session';

let core: FakeCore;
let close: () => void = () => undefined;

beforeEach(() => {
  // Conversation saves wait on a timer; fake ones keep them from outliving a test.
  vi.useFakeTimers();
  core = installFakeCore({
    ai_complete: () => 'An **answer**.',
    chats_save: () => null,
    get_working_diff: () => '',
  });
});

afterEach(() => {
  close();
  vi.useRealTimers();
  core.remove();
  chrome.assistantRequest = null;
  settings.value.ai.provider = 'none';
  app.settingsOpen = false;
});

function render(): { tab: RepoTab; host: HTMLElement } {
  const tab = new RepoTab(() => undefined);
  tab.repo = { path: '/work/orbit', name: 'orbit', head: 'main' };
  const host = document.createElement('div');
  document.body.append(host);
  const panel = mount(AssistantPanel, { target: host, props: { chrome, settings, tab } });
  flushSync();
  close = () => {
    unmount(panel);
    host.remove();
  };
  return { tab, host };
}

describe('AssistantPanel', () => {
  it('asks a question sent from elsewhere once, even when it was waiting before the panel opened', async () => {
    settings.value.ai.provider = 'compatible';
    chrome.askAssistant({ kind: 'ask', text: 'Which branch is newest?' });
    const { tab, host } = render();
    expect(chrome.assistantRequest).toBeNull();
    await vi.waitFor(() => expect(host.querySelector('.reply strong')?.textContent).toBe('answer'));
    expect(host.querySelector('[data-testid="chat-question"]')?.textContent).toBe('Which branch is newest?');
    expect(conversationsOf(tab)).toHaveLength(1);
    expect(core.calls.filter((c) => c.cmd === 'ai_complete')).toHaveLength(1);
  });

  it('offers the set-up without a provider, and opens the AI settings from it', () => {
    const { host } = render();
    expect(host.textContent).toContain('Bring your own AI');
    expect(host.textContent).toContain('Not set up');
    expect(host.querySelector('textarea')).toBeNull();
    [...host.querySelectorAll('button')].find((b) => b.textContent?.trim() === 'Set up AI')!.click();
    expect([app.settingsOpen, chrome.settingsPage]).toEqual([true, 'ai']);
  });

  it('starts an empty conversation with the quick prompts that apply', () => {
    settings.value.ai.provider = 'compatible';
    const { host } = render();
    expect(host.textContent).toContain('Ask anything about orbit, or start with:');
    const prompts = [...host.querySelectorAll('.prompt')].map((b) => b.textContent?.trim());
    expect(prompts).toEqual(['What should I do next?']);
  });
});
