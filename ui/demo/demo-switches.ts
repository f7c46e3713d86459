import type { AppState } from '../shell/app-state.svelte';
import type { ChromeState, SettingsPage } from '../shell/chrome-state.svelte';
import { demoRepo } from './demo-backend';
import { DEMO_PATH, DEMO_PATH_2 } from './demo-repo';

const SETTINGS_PAGES: SettingsPage[] = ['appearance', 'typography', 'layout', 'arrange', 'ai'];

/**
 * The start address's switches for the demonstration: `demo` (2 opens a
 * second repository first), `view`, `conflict`, `sso`, and the panels.
 */
export async function applyDemoSwitches(query: URLSearchParams, app: AppState, chrome: ChromeState): Promise<void> {
  const repo = demoRepo(DEMO_PATH);
  if (query.has('conflict') && repo && !repo.operation) repo.startConflict();
  if (query.has('sso') && repo) repo.ssoOnNextPush = true;

  if (query.has('demo') || query.has('conflict')) {
    if (query.get('demo') === '2') await app.open(DEMO_PATH_2);
    await app.open(DEMO_PATH);
  }
  const tab = app.active;
  const view = query.get('view');
  if (tab?.repo && (view === 'changes' || view === 'files')) tab.view = view;
  if (tab?.repo && query.has('conflict')) tab.view = 'changes';
  if (view === 'files') void tab?.loadTree();

  if (query.has('palette')) app.paletteOpen = true;
  if (query.has('assistant')) chrome.assistant = true;
  if (query.has('switcher')) chrome.branchSwitcher = true;
  if (query.has('settings')) {
    const page = query.get('settings') as SettingsPage;
    if (SETTINGS_PAGES.includes(page)) chrome.settingsPage = page;
    app.settingsOpen = true;
  }
}
