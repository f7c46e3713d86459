import type { SettingsPage } from '../shell/chrome-state.svelte';
import type { IconName } from '../shell/icons';

export interface PageEntry {
  id: SettingsPage;
  label: string;
  hint: string;
  icon: IconName;
}

export const SETTINGS_PAGES: PageEntry[] = [
  { id: 'appearance', label: 'Appearance', hint: 'Colour, glass and density', icon: 'image' },
  { id: 'typography', label: 'Typography', hint: 'Interface and code fonts', icon: 'font' },
  { id: 'layout', label: 'Layout', hint: 'Where panels live', icon: 'layers' },
  { id: 'arrange', label: 'Arrange', hint: 'Drag to reorder, toggle to hide', icon: 'checks' },
  { id: 'ai', label: 'AI assistant', hint: 'Claude, OpenAI, local models', icon: 'sparkles' },
];

/** Below this dialog width the page list shows icons only. */
export const NARROW_DIALOG_BELOW = 820;

/** The interface size as the slider shows it: a rounded percentage. */
export function scaleLabel(scale: number): string {
  return `${Math.round(scale * 100)}%`;
}
