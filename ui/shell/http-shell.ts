import type { TarnShell } from './shell-bridge';
import { type ChannelSocket, SocketChannel } from './socket-channel';

const KEY_PREFIX = '#key=';

/**
 * The per-launch key from an address fragment of the form `#key=<encoded>`,
 * or null when the fragment carries none.
 */
export function keyFromFragment(hash: string): string | null {
  if (!hash.startsWith(KEY_PREFIX)) return null;
  const encoded = hash.slice(KEY_PREFIX.length);
  if (encoded === '') return null;
  try {
    return decodeURIComponent(encoded);
  } catch {
    return null;
  }
}

function refusal(status: number): string {
  return `The Tarn core refused the call (HTTP ${status}).`;
}

/** The value of a core answer record, or its error thrown as sent. */
function answerValue(answer: unknown): unknown {
  if (typeof answer !== 'object' || answer === null || !('ok' in answer)) {
    throw 'The Tarn core sent an unreadable answer.';
  }
  const reply = answer as { ok: boolean; value?: unknown; error?: unknown };
  if (reply.ok) return reply.value ?? null;
  throw reply.error;
}

/**
 * A bridge that reaches the core over `tarn serve`'s HTTP endpoints. Given
 * `openSocket`, it also asks the server for its WebSocket and sends calls over
 * that once it is open: a call then costs one message each way instead of a
 * request. Calls made before then, or after it closed, go by HTTP.
 */
export function createHttpShell(key: string, openSocket?: (port: number) => ChannelSocket): TarnShell {
  let channel: SocketChannel | null = null;

  async function post(path: string, body: unknown): Promise<unknown> {
    let response: Response;
    try {
      response = await fetch(path, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Tarn-Key': key },
        body: JSON.stringify(body),
      });
    } catch {
      throw 'The Tarn core could not be reached.';
    }
    const text = await response.text();
    let parsed: unknown;
    try {
      parsed = JSON.parse(text);
    } catch {
      parsed = undefined;
    }
    if (response.status !== 200) {
      throw typeof parsed === 'string' ? parsed : refusal(response.status);
    }
    return answerValue(parsed);
  }

  if (openSocket) {
    post('/api/shell', { op: 'channel' }).then(
      (answer) => {
        const port = (answer as { port?: unknown } | null)?.port;
        if (typeof port !== 'number') return;
        try {
          channel = new SocketChannel(openSocket(port), key);
        } catch {
          // Without the channel every call goes by HTTP.
        }
      },
      () => undefined,
    );
  }

  return {
    invoke: async (cmd, args) => {
      const sent = channel?.call(cmd, args);
      const value = sent ? answerValue(await sent) : await post('/api/invoke', { cmd, args });
      // The server has no window to show a sign-in page in: the core only checks the
      // address, and the page opens it in a new tab that gets no handle on this page.
      if (cmd === 'open_auth_window' && typeof args.url === 'string') {
        window.open(args.url, '_blank', 'noopener,noreferrer');
      }
      return value;
    },
    minimize: async () => {},
    toggleMaximize: async () => {},
    close: async () => {},
    startDrag: async () => {},
    setZoom: async (factor) => {
      document.documentElement.style.setProperty('zoom', String(factor));
    },
    pickFolder: async (title) => {
      const answer = window.prompt(title ?? 'Open a Git repository');
      const folder = answer?.trim() ?? '';
      return folder === '' ? null : folder;
    },
    confirm: async (message) => window.confirm(message),
    // The browser never receives shell events.
    listen: () => () => {},
    startFolder: async () => {
      const folder = await post('/api/shell', { op: 'startFolder' });
      return typeof folder === 'string' ? folder : null;
    },
  };
}

/**
 * Installs the HTTP bridge when the page was opened by `tarn serve`, which
 * passes the per-launch key in the address fragment. The key lives only in
 * the bridge's closure. Returns whether a bridge was installed.
 */
export function installHttpShell(): boolean {
  if (window.__TARN_SHELL__) return false;
  const key = keyFromFragment(window.location.hash);
  if (key === null) return false;
  const shell = createHttpShell(key, (port) => new WebSocket(`ws://${window.location.hostname}:${port}/`));
  // Asked at once, so the answer comes while the interface is being built; the first
  // question takes this answer.
  let early: Promise<string | null> | null = shell.startFolder();
  early.catch(() => undefined);
  const ask = shell.startFolder;
  shell.startFolder = () => {
    const answer = early ?? ask();
    early = null;
    return answer;
  };
  window.__TARN_SHELL__ = shell;
  // Pasting a new launch's address over this one changes only the fragment, which does not load
  // the page again: every call would go on carrying the old key.
  window.addEventListener('hashchange', () => {
    if (carriesOtherKey(key, window.location.hash)) window.location.reload();
  });
  return true;
}

/** Whether an address fragment carries a key other than the one the bridge was installed with. */
export function carriesOtherKey(installed: string, hash: string): boolean {
  const key = keyFromFragment(hash);
  return key !== null && key !== installed;
}
