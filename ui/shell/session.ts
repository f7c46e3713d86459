import { AppState } from './app-state.svelte';
import { ChromeState } from './chrome-state.svelte';
import { SettingsStore } from './settings-store.svelte';

/** The window's one settings store, application state and chrome state. */
export const settings = new SettingsStore();
export const app = new AppState();
export const chrome = new ChromeState(settings);
