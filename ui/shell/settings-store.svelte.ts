import { appearanceOf } from './appearance';
import { aiConfigOf, loadSettings, resetSettings, rowHeightOf, type Settings } from './settings';
import { currentShell } from './shell-bridge';
import { STORED_KEYS, writeStored } from './stored';

function storedText(): string | null {
  try {
    return localStorage.getItem(STORED_KEYS.settings);
  } catch {
    return null;
  }
}

/** The user's preferences: read and repaired once, then saved and applied on every change. */
export class SettingsStore {
  value = $state<Settings>(loadSettings(storedText()));
  rowHeight = $derived(rowHeightOf(this.value));
  aiConfig = $derived(aiConfigOf(this.value));
  #appliedScale = 1;
  #stop: (() => void) | null = null;

  /** Saves and applies now, and again after every change of any field, nested ones included. */
  start(): () => void {
    this.#stop?.();
    this.#stop = $effect.root(() => {
      $effect(() => {
        JSON.stringify(this.value);
        this.save();
        this.apply();
      });
    });
    return () => {
      this.#stop?.();
      this.#stop = null;
    };
  }

  save(): void {
    writeStored(STORED_KEYS.settings, $state.snapshot(this.value));
  }

  /** Puts the accent, fonts, glass, density and interface size on the document. */
  apply(doc: Document = document): void {
    const { vars, attrs } = appearanceOf(this.value);
    const root = doc.documentElement;
    for (const [name, value] of Object.entries(vars)) root.style.setProperty(name, value);
    for (const [name, value] of Object.entries(attrs)) root.setAttribute(name, value);
    const scale = this.value.scale;
    if (scale !== this.#appliedScale) {
      this.#appliedScale = scale;
      const shell = currentShell();
      if (shell) void shell.setZoom(scale);
      else root.style.setProperty('zoom', String(scale));
    }
  }

  reset(): void {
    this.value = resetSettings($state.snapshot(this.value) as Settings);
  }
}
