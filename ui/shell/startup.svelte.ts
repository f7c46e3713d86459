import { prepareDateFormats } from '../history/people';
import type { AppState } from './app-state.svelte';
import type { ChromeState, SettingsPage } from './chrome-state.svelte';
import { applyDemoSwitches } from './demo-switches';
import type { SettingsStore } from './settings-store.svelte';
import { currentShell } from './shell-bridge';

const SETTINGS_PAGES: SettingsPage[] = ['appearance', 'typography', 'layout', 'arrange', 'ai'];

/**
 * Brings the window up: settings applied (now and on every change), tabs
 * restored, the start folder or the demonstration's switches applied, then
 * the background fetch and the focus refresh. Returns the teardown.
 */
export async function startShell(app: AppState, chrome: ChromeState, settings: SettingsStore): Promise<() => void> {
  const stops: (() => void)[] = [settings.start()];
  const query = new URLSearchParams(window.location.search);
  const page = query.get('settings') as SettingsPage | null;
  if (page && SETTINGS_PAGES.includes(page)) chrome.settingsPage = page;

  const resize = () => {
    chrome.width = window.innerWidth;
    chrome.height = window.innerHeight;
  };
  resize();
  window.addEventListener('resize', resize);
  stops.push(() => window.removeEventListener('resize', resize));

  // While the first reads are on their way, the page has nothing else to do.
  setTimeout(prepareDateFormats);
  await app.restoreTabs();
  const shell = currentShell();
  if (shell) {
    const folder = await shell.startFolder().catch(() => null);
    if (folder) await app.open(folder);
  } else {
    await applyDemoSwitches(query, app, chrome);
  }

  stops.push(
    $effect.root(() => {
      $effect(() => {
        app.restartAutoFetch(settings.value.autoFetch, currentShell() !== null);
      });
    }),
  );
  stops.push(() => app.stopAutoFetch());

  const focus = () => {
    if (app.active?.repo) void app.active.refresh();
  };
  window.addEventListener('focus', focus);
  stops.push(() => window.removeEventListener('focus', focus));

  return () => stops.forEach((stop) => stop());
}
