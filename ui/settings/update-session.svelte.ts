import { untrack } from 'svelte';
import { invoke } from '../shell/command-client';
import { currentShell } from '../shell/shell-bridge';
import type { SettingsStore } from '../shell/settings-store.svelte';
import { UpdateNotice, windowUpdateSource } from './update-notice.svelte';

/** The window's one update notice, shared by the tab-bar button, its dialog and the settings page. */
export const updates = new UpdateNotice(windowUpdateSource(invoke, () => currentShell() !== null));

/**
 * Reads the running version, then keeps the automatic check going while the
 * setting allows it. Returns the stop.
 */
export function startUpdateNotice(settings: SettingsStore, notice: UpdateNotice = updates): () => void {
  void notice.init();
  let stopTimer: (() => void) | null = null;
  const stopEffect = $effect.root(() => {
    $effect(() => {
      const on = settings.value.checkUpdates;
      stopTimer?.();
      stopTimer = on ? untrack(() => notice.schedule()) : null;
    });
  });
  return () => {
    stopEffect();
    stopTimer?.();
  };
}
