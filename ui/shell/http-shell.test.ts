import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeSocket } from '../testing/fake-socket';
import { carriesOtherKey, createHttpShell, installHttpShell, keyFromFragment } from './http-shell';
import type { TarnShell } from './shell-bridge';

// A Z85 key using the characters that need escaping in an address.
const KEY = 'a#b%c&d?e/f=g+h.i:j!';

describe('keyFromFragment', () => {
  it.each([
    ['a plain key', '#key=Abc123', 'Abc123'],
    ['an escaped Z85 key', `#key=${encodeURIComponent(KEY)}`, KEY],
    ['no fragment', '', null],
    ['another fragment', '#section', null],
    ['an empty key', '#key=', null],
    ['a malformed escape', '#key=%E0%A4%A', null],
  ])('reads %s', (_name, hash, expected) => {
    expect(keyFromFragment(hash)).toBe(expected);
  });
});

describe('carriesOtherKey', () => {
  it.each([
    ['the same key', '#key=Abc123', false],
    ['a new launch key', '#key=Xyz789', true],
    ['a fragment without a key', '#section', false],
    ['no fragment', '', false],
  ])('with %s', (_name, hash, expected) => {
    expect(carriesOtherKey('Abc123', hash)).toBe(expected);
  });
});

function reply(status: number, body: string): Response {
  return new Response(body, { status, headers: { 'Content-Type': 'application/json' } });
}

describe('HTTP bridge requests', () => {
  let fetchMock: ReturnType<typeof vi.fn>;
  let shell: TarnShell;

  beforeEach(() => {
    fetchMock = vi.fn();
    vi.stubGlobal('fetch', fetchMock);
    shell = createHttpShell(KEY);
  });

  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it('posts the command with the key header and JSON body', async () => {
    fetchMock.mockResolvedValue(reply(200, '{"ok":true,"value":[1,2]}'));

    await expect(shell.invoke('get_log', { path: '/r', limit: 2 })).resolves.toEqual([1, 2]);

    expect(fetchMock).toHaveBeenCalledTimes(1);
    const [url, init] = fetchMock.mock.calls[0] as [string, RequestInit];
    expect(url).toBe('/api/invoke');
    expect(init.method).toBe('POST');
    expect(init.headers).toEqual({ 'Content-Type': 'application/json', 'X-Tarn-Key': KEY });
    expect(JSON.parse(init.body as string)).toEqual({ cmd: 'get_log', args: { path: '/r', limit: 2 } });
  });

  it.each([
    ['a core error record', 200, '{"ok":false,"error":{"kind":"auth","message":"Denied"}}', { kind: 'auth', message: 'Denied' }],
    ['a core error string', 200, '{"ok":false,"error":"fatal: bad revision"}', 'fatal: bad revision'],
    ['a refusal with a message', 403, '"The key does not match."', 'The key does not match.'],
    ['a refusal with an object body', 400, '{"detail":"x"}', 'The Tarn core refused the call (HTTP 400).'],
    ['a refusal with no JSON body', 500, 'Internal error', 'The Tarn core refused the call (HTTP 500).'],
  ])('rejects with %s', async (_name, status, body, expected) => {
    fetchMock.mockResolvedValue(reply(status, body));
    await expect(shell.invoke('status', {})).rejects.toEqual(expected);
  });

  it('opens a sign-in page in a new tab once the core accepted its address', async () => {
    const open = vi.fn(() => null);
    vi.stubGlobal('open', open);
    fetchMock.mockResolvedValueOnce(reply(200, '{"ok":true,"value":null}'));
    fetchMock.mockResolvedValueOnce(reply(200, '{"ok":false,"error":"That doesn\'t look like a web link."}'));
    fetchMock.mockResolvedValueOnce(reply(200, '{"ok":true,"value":null}'));

    await expect(shell.invoke('open_auth_window', { url: 'https://example.com/login', title: null })).resolves.toBeNull();
    await expect(shell.invoke('open_auth_window', { url: 'file:///etc/passwd', title: null })).rejects.toBe(
      "That doesn't look like a web link.",
    );
    await expect(shell.invoke('open_url', { url: 'https://example.com/' })).resolves.toBeNull();

    expect(open).toHaveBeenCalledTimes(1);
    expect(open).toHaveBeenCalledWith('https://example.com/login', '_blank', 'noopener,noreferrer');
  });

  it('asks the server for the start folder', async () => {
    fetchMock.mockResolvedValueOnce(reply(200, '{"ok":true,"value":"/home/u/repo"}'));
    fetchMock.mockResolvedValueOnce(reply(200, '{"ok":true,"value":null}'));

    await expect(shell.startFolder()).resolves.toBe('/home/u/repo');
    await expect(shell.startFolder()).resolves.toBeNull();

    const [url, init] = fetchMock.mock.calls[0] as [string, RequestInit];
    expect(url).toBe('/api/shell');
    expect(init.headers).toEqual({ 'Content-Type': 'application/json', 'X-Tarn-Key': KEY });
    expect(JSON.parse(init.body as string)).toEqual({ op: 'startFolder' });
  });

  it.each([
    ['a typed path', '/home/u/repo', '/home/u/repo'],
    ['an empty answer', '  ', null],
    ['a cancelled prompt', null, null],
  ])('pickFolder returns %s', async (_name, answer, expected) => {
    const prompt = vi.fn(() => answer);
    vi.stubGlobal('prompt', prompt);
    await expect(shell.pickFolder()).resolves.toBe(expected);
    expect(prompt).toHaveBeenCalledWith('Open a Git repository');
  });
});

describe('HTTP bridge with its WebSocket', () => {
  let fetchMock: ReturnType<typeof vi.fn>;
  let socket: FakeSocket;
  let ports: number[];
  let shell: TarnShell;

  beforeEach(async () => {
    fetchMock = vi.fn();
    vi.stubGlobal('fetch', fetchMock);
    fetchMock.mockResolvedValueOnce(reply(200, '{"ok":true,"value":{"port":4711}}'));
    socket = new FakeSocket();
    ports = [];
    shell = createHttpShell(KEY, (port) => {
      ports.push(port);
      return socket;
    });
    await vi.waitFor(() => expect(ports).toEqual([4711]));
  });

  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it('asks the server for the socket with the key, and sends by HTTP until the socket is ready', async () => {
    const [url, init] = fetchMock.mock.calls[0] as [string, RequestInit];
    expect(url).toBe('/api/shell');
    expect(init.headers).toEqual({ 'Content-Type': 'application/json', 'X-Tarn-Key': KEY });
    expect(JSON.parse(init.body as string)).toEqual({ op: 'channel' });

    fetchMock.mockResolvedValueOnce(reply(200, '{"ok":true,"value":"by http"}'));
    await expect(shell.invoke('app_version', {})).resolves.toBe('by http');
    expect(fetchMock).toHaveBeenCalledTimes(2);
    expect(socket.sent).toEqual([]);
  });

  it('sends calls over the socket once ready, with the same answers and errors', async () => {
    socket.open();
    socket.deliver({ ready: true });

    const log = shell.invoke('get_log', { path: '/r', limit: 2 });
    socket.deliver({ id: socket.lastCall().id, ok: true, value: [1, 2] });
    await expect(log).resolves.toEqual([1, 2]);

    const empty = shell.invoke('open_url', { url: 'https://example.com/' });
    socket.deliver({ id: socket.lastCall().id, ok: true });
    await expect(empty).resolves.toBeNull();

    const failing = shell.invoke('push', {});
    socket.deliver({ id: socket.lastCall().id, ok: false, error: { kind: 'auth', message: 'Denied' } });
    await expect(failing).rejects.toEqual({ kind: 'auth', message: 'Denied' });

    const odd = shell.invoke('status', {});
    socket.deliver({ id: socket.lastCall().id });
    await expect(odd).rejects.toBe('The Tarn core sent an unreadable answer.');
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });

  it('goes back to HTTP once the socket has closed', async () => {
    socket.open();
    socket.deliver({ ready: true });
    const cut = shell.invoke('get_status', { path: '/r' });
    socket.close();
    await expect(cut).rejects.toBe('The Tarn core could not be reached.');

    fetchMock.mockResolvedValueOnce(reply(200, '{"ok":true,"value":"by http"}'));
    await expect(shell.invoke('get_status', { path: '/r' })).resolves.toBe('by http');
  });
});

describe('HTTP bridge whose server offers no socket', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it.each([
    ['no port', '{"ok":true,"value":null}'],
    ['a refusal', '"The call was refused."'],
  ])('opens nothing for %s', async (_name, body) => {
    const fetchMock = vi.fn().mockResolvedValue(reply(200, body));
    vi.stubGlobal('fetch', fetchMock);
    const open = vi.fn();
    createHttpShell(KEY, open);
    await vi.waitFor(() => expect(fetchMock).toHaveBeenCalledTimes(1));
    await new Promise((r) => setTimeout(r));
    expect(open).not.toHaveBeenCalled();
  });
});

describe('installHttpShell', () => {
  beforeEach(() => {
    vi.stubGlobal('fetch', vi.fn().mockResolvedValue(reply(200, '{"ok":true,"value":null}')));
  });

  afterEach(() => {
    vi.unstubAllGlobals();
    delete window.__TARN_SHELL__;
    window.location.hash = '';
  });

  it('installs a bridge for a keyed address and keeps the key out of storage and the DOM', () => {
    window.location.hash = `#key=${encodeURIComponent(KEY)}`;

    expect(installHttpShell()).toBe(true);
    expect(window.__TARN_SHELL__).toBeDefined();
    expect(localStorage.length + sessionStorage.length).toBe(0);
    expect(document.documentElement.outerHTML).not.toContain(KEY);
  });

  it.each([
    ['the address has no key', '', undefined],
    ['the desktop shell is already present', `#key=${encodeURIComponent(KEY)}`, { invoke: vi.fn() }],
  ])('leaves the page alone when %s', (_name, hash, existing) => {
    window.location.hash = hash;
    if (existing) window.__TARN_SHELL__ = existing as unknown as TarnShell;

    expect(installHttpShell()).toBe(false);
    expect(window.__TARN_SHELL__).toBe(existing);
  });
});
