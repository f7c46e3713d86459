/** The part of a WebSocket the channel uses, so a test can stand in for one. */
export interface ChannelSocket {
  send(data: string): void;
  close(): void;
  onopen: ((event: Event) => void) | null;
  onmessage: ((event: MessageEvent) => void) | null;
  onclose: ((event: CloseEvent) => void) | null;
  onerror: ((event: Event) => void) | null;
}

/** What a call on an open channel rejects with once the connection has gone. */
export const CHANNEL_LOST = 'The Tarn core could not be reached.';

/**
 * Calls whose message would be longer than this go by HTTP instead: the
 * core reads messages up to a cap, and a long file's text is better sent on
 * its own than held up in the one connection every other call shares.
 */
export const CHANNEL_MESSAGE_LIMIT = 1024 * 1024;

interface Waiting {
  resolve(answer: unknown): void;
  reject(error: unknown): void;
}

/**
 * The bridge's WebSocket: one connection for every call, each call one message
 * each way, answered by id in whatever order the core finishes them. The first
 * message carries the launch key; calls are taken once the core has answered
 * it. A connection that closes ends the calls waiting on it, and is not used again.
 */
export class SocketChannel {
  #socket: ChannelSocket;
  #ready = false;
  #ended = false;
  #nextId = 1;
  #waiting = new Map<number, Waiting>();

  constructor(socket: ChannelSocket, key: string) {
    this.#socket = socket;
    socket.onopen = () => socket.send(JSON.stringify({ key }));
    socket.onmessage = (event) => this.#receive(event.data);
    socket.onclose = () => this.#end();
    // An error is always followed by a close.
    socket.onerror = () => undefined;
  }

  /** Whether calls can go over the channel now. */
  get ready(): boolean {
    return this.#ready && !this.#ended;
  }

  /**
   * Sends one call; the promise settles with the core's answer record
   * (`{ ok, value }` or `{ ok, error }`). Returns null when the channel is not
   * ready or the call is too long for it, so the caller sends it another way.
   */
  call(cmd: string, args: Record<string, unknown>): Promise<unknown> | null {
    if (!this.ready) return null;
    const id = this.#nextId++;
    const message = JSON.stringify({ id, cmd, args });
    if (message.length > CHANNEL_MESSAGE_LIMIT) return null;
    return new Promise((resolve, reject) => {
      this.#waiting.set(id, { resolve, reject });
      this.#socket.send(message);
    });
  }

  #receive(data: unknown): void {
    if (typeof data !== 'string') return;
    let message: unknown;
    try {
      message = JSON.parse(data);
    } catch {
      return;
    }
    if (typeof message !== 'object' || message === null) return;
    if (!this.#ready) {
      if ((message as { ready?: unknown }).ready === true) this.#ready = true;
      return;
    }
    const id = (message as { id?: unknown }).id;
    const waiting = typeof id === 'number' ? this.#waiting.get(id) : undefined;
    if (!waiting) return;
    this.#waiting.delete(id as number);
    waiting.resolve(message);
  }

  #end(): void {
    this.#ended = true;
    for (const waiting of this.#waiting.values()) waiting.reject(CHANNEL_LOST);
    this.#waiting.clear();
  }
}
