import { applyDemoSwitches } from '../demo/demo-switches';
import { prepareDateFormats } from '../history/people';
import type { AppState } from './app-state.svelte';
import type { ChromeState, SettingsPage } from './chrome-state.svelte';
import type { SettingsStore } from './settings-store.svelte';
import { currentShell } from './shell-bridge';
import { startUpdateNotice } from '../settings/update-session.svelte';

const SETTINGS_PAGES: SettingsPage[] = ['appearance', 'typography', 'layout', 'arrange', 'ai'];

let opening: Promise<void> | null = null;
let openingFor: AppState | null = null;
let firstCalls: Promise<void> = Promise.resolve();

/**
 * Opens what the window starts with: the tabs it had, then the folder it was
 * started with. Called before the interface mounts, so that these calls are
 * the page's first; the start folder is asked for at once, beside the tabs.
 */
export function beginOpening(app: AppState): Promise<void> {
  if (opening && openingFor === app) return opening;
  openingFor = app;
  const shell = currentShell();
  const folder = shell ? shell.startFolder().catch(() => null) : Promise.resolve(null);
  let sent!: () => void;
  firstCalls = new Promise((done) => (sent = done));
  opening = (async () => {
    const restoring = app.restoreTabs();
    // A restored tab's reads went out as it began to open.
    if (app.tabs.some((tab) => tab.loading)) sent();
    await restoring;
    const start = await folder;
    const opened = start ? app.open(start) : Promise.resolve(false);
    sent();
    await opened;
  })();
  return opening;
}

/**
 * Settles once the reads of the first repository to show are on their way,
 * or after `limitMs`: the page mounts after that, while the core reads.
 */
export function firstCallsSent(limitMs: number): Promise<void> {
  return Promise.race([firstCalls, new Promise<void>((done) => setTimeout(done, limitMs))]);
}

/** The next frame after the one the last change is drawn in. */
function afterNextPaint(): Promise<void> {
  return new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
}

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
  const first = beginOpening(app);
  opening = null;
  await first;
  if (!currentShell()) await applyDemoSwitches(query, app, chrome);
  // What waited for the first screen (the ambient background, the tab's fade) comes after it.
  await afterNextPaint();
  chrome.started = true;

  stops.push(
    $effect.root(() => {
      $effect(() => {
        app.restartAutoFetch(settings.value.autoFetch, currentShell() !== null);
      });
    }),
  );
  stops.push(() => app.stopAutoFetch());
  stops.push(startUpdateNotice(settings));

  const focus = () => {
    if (app.active?.repo) void app.active.refresh();
  };
  window.addEventListener('focus', focus);
  stops.push(() => window.removeEventListener('focus', focus));

  return () => stops.forEach((stop) => stop());
}
