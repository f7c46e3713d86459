import type { ChannelSocket } from '../shell/socket-channel';

/** For tests: a socket driven by the test; it records what is sent and delivers what the test says. */
export class FakeSocket implements ChannelSocket {
  sent: string[] = [];
  onopen: ((event: Event) => void) | null = null;
  onmessage: ((event: MessageEvent) => void) | null = null;
  onclose: ((event: CloseEvent) => void) | null = null;
  onerror: ((event: Event) => void) | null = null;

  send(data: string): void {
    this.sent.push(data);
  }
  close(): void {
    this.onclose?.({} as CloseEvent);
  }
  open(): void {
    this.onopen?.({} as Event);
  }
  deliver(message: unknown): void {
    this.onmessage?.({ data: typeof message === 'string' ? message : JSON.stringify(message) } as MessageEvent);
  }
  lastCall(): { id: number; cmd: string; args: unknown } {
    return JSON.parse(this.sent[this.sent.length - 1]);
  }
}
