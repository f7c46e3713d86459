/** Options for the shell's yes/no question box. */
export interface ConfirmOptions {
  title?: string;
  okLabel?: string;
}

/** Stops a listener registered with `TarnShell.listen`. */
export type Unlisten = () => void;

/**
 * The bridge object the page talks to the core through. The desktop window
 * injects one as `window.__TARN_SHELL__`; in browser mode `http-shell.ts`
 * installs one with the same shape. Nothing else in the interface reaches
 * the core or the window.
 */
export interface TarnShell {
  /** Runs a named core command; rejects with the core's error value as sent. */
  invoke(cmd: string, args: Record<string, unknown>): Promise<unknown>;
  minimize(): Promise<void>;
  toggleMaximize(): Promise<void>;
  close(): Promise<void>;
  /** Starts moving the window with the pointer (called on mousedown in the title bar). */
  startDrag(): Promise<void>;
  setZoom(factor: number): Promise<void>;
  /** The chosen folder's absolute path, or null when cancelled. */
  pickFolder(title?: string): Promise<string | null>;
  confirm(message: string, options?: ConfirmOptions): Promise<boolean>;
  listen(event: string, callback: (payload: unknown) => void): Unlisten;
  /** The folder named on the command line at launch, or null. */
  startFolder(): Promise<string | null>;
}

declare global {
  interface Window {
    __TARN_SHELL__?: TarnShell;
  }
}

/** The bridge object on the page, or null outside the shell. */
export function currentShell(): TarnShell | null {
  return window.__TARN_SHELL__ ?? null;
}
