import { initialValues, type FormSpec, type FormValues } from './form-rules';
import { confirmBox, pickFolder } from './native-dialogs';
import type { SettingsStore } from './settings-store.svelte';

export interface MenuAction {
  kind?: 'action';
  label: string;
  icon?: string;
  hint?: string;
  danger?: boolean;
  disabled?: boolean;
  run: () => void;
}

export interface MenuSwatches {
  kind: 'swatches';
  swatches: { id: string; label: string; css: string; current: boolean; run: () => void }[];
}

export type MenuItem = MenuAction | MenuSwatches | { kind: 'separator' } | { kind: 'header'; label: string };

export interface OpenMenu {
  x: number;
  y: number;
  items: MenuItem[];
  minWidth?: number;
}

/** What another part of the window asks the assistant to do: a typed question or a diff question. */
export type AssistantRequest = { kind: 'ask'; text: string } | { kind: 'summarize' } | { kind: 'review' };

export type SettingsPage = 'appearance' | 'typography' | 'layout' | 'arrange' | 'ai';

export const RAIL_BELOW = 1100;
export const ASSISTANT_FLOATS_BELOW = 1280;
// Gap between an element and a menu opened under it.
const MENU_BELOW_GAP = 6;

/** Transient chrome: the open menu and form, panel flags and the window size. */
export class ChromeState {
  /** False until the repositories the window starts with have opened and painted. */
  started = $state(false);
  menu = $state<OpenMenu | null>(null);
  form = $state<FormSpec | null>(null);
  /** The open form's starting values; the dialog edits its own copy. */
  formValues = $state<FormValues>({});
  branchSwitcher = $state(false);
  assistant = $state(false);
  /** A request sent to the assistant from elsewhere (the palette); the panel takes it and clears it. */
  assistantRequest = $state<AssistantRequest | null>(null);
  settingsPage = $state<SettingsPage>('appearance');
  width = $state(typeof window === 'undefined' ? 1360 : window.innerWidth);
  height = $state(typeof window === 'undefined' ? 860 : window.innerHeight);

  #settings: SettingsStore;
  #settle: ((values: FormValues | null) => void) | null = null;

  sidebarRail = $derived.by(() => {
    const mode = this.#settings.value.sidebarMode;
    return mode === 'icons' || (mode === 'auto' && this.width < RAIL_BELOW);
  });
  assistantFloats = $derived(this.width < ASSISTANT_FLOATS_BELOW);

  constructor(settings: SettingsStore) {
    this.#settings = settings;
  }

  /** Opens a modal form; yields the entered values, or null when cancelled. */
  ask(spec: FormSpec): Promise<FormValues | null> {
    if (this.form) this.finishForm(null);
    return new Promise((resolve) => {
      this.#settle = resolve;
      this.formValues = initialValues(spec);
      this.form = spec;
    });
  }

  finishForm(values: FormValues | null): void {
    const settle = this.#settle;
    this.#settle = null;
    this.form = null;
    settle?.(values);
  }

  confirm(message: string, title = 'Tarn', okLabel = 'OK'): Promise<boolean> {
    return confirmBox(message, title, okLabel);
  }

  openFolder(): Promise<string | null> {
    return pickFolder('Open a Git repository');
  }

  pickDirectory(title: string): Promise<string | null> {
    return pickFolder(title);
  }

  menuAt(event: MouseEvent, items: MenuItem[]): void {
    event.preventDefault();
    event.stopPropagation();
    this.menu = { x: event.clientX, y: event.clientY, items };
  }

  menuBelow(element: Element, items: MenuItem[]): void {
    const box = element.getBoundingClientRect();
    this.menu = { x: box.left, y: box.bottom + MENU_BELOW_GAP, items, minWidth: box.width };
  }

  /** Opens the assistant and hands it a request to carry out. */
  askAssistant(request: AssistantRequest): void {
    this.assistantRequest = request;
    this.assistant = true;
  }

  closeMenu(): void {
    this.menu = null;
  }
}
