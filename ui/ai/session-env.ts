import type { AiEnv } from './ai-env';
import { app, chrome, settings } from '../shell/session';

/** The window's own settings, chrome and dialogs, as the AI features reach them. */
export const sessionEnv: AiEnv = {
  config: () => settings.aiConfig,
  settings: () => settings.value.ai,
  openAiSettings: () => {
    chrome.settingsPage = 'ai';
    app.settingsOpen = true;
  },
  openAssistant: () => {
    chrome.assistant = true;
  },
  confirm: (message, title, okLabel) => chrome.confirm(message, title, okLabel),
  now: () => Date.now(),
};
