import type { AiConfig } from '../shell/records';
import type { RepoTab } from '../shell/repo-tab.svelte';
import type { Settings } from '../shell/settings';

/** What the AI features need from the window around them; tests give their own. */
export interface AiEnv {
  /** The provider choice, model and conflict criterion as set now. */
  config(): AiConfig;
  settings(): Settings['ai'];
  openAiSettings(): void;
  openAssistant(): void;
  confirm(message: string, title: string, okLabel: string): Promise<boolean>;
  now(): number;
}

export const SETUP_TITLE = 'Set up the AI assistant';
export const SETUP_MESSAGES = {
  general: 'Choose a provider to enable AI features.',
  conflicts: 'Choose a provider to resolve conflicts with AI.',
} as const;

/**
 * Whether a provider is chosen. Without one, the settings open on their AI
 * page with a notice saying why, and the action stops.
 */
export function providerReady(tab: RepoTab, env: AiEnv, wording: keyof typeof SETUP_MESSAGES = 'general'): boolean {
  if (env.config().provider !== 'none') return true;
  env.openAiSettings();
  tab.toast('info', SETUP_TITLE, SETUP_MESSAGES[wording]);
  return false;
}
