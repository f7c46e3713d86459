import { describe, expect, it } from 'vitest';
import { FakeSocket } from '../testing/fake-socket';
import { CHANNEL_LOST, CHANNEL_MESSAGE_LIMIT, SocketChannel } from './socket-channel';

function readyChannel(): { socket: FakeSocket; channel: SocketChannel } {
  const socket = new FakeSocket();
  const channel = new SocketChannel(socket, 'k#y');
  socket.open();
  socket.deliver({ ready: true });
  return { socket, channel };
}

describe('SocketChannel', () => {
  it('sends the key first and takes calls only once the core has accepted it', () => {
    const socket = new FakeSocket();
    const channel = new SocketChannel(socket, 'k#y');
    expect(channel.call('app_version', {})).toBeNull();

    socket.open();
    expect(socket.sent).toEqual(['{"key":"k#y"}']);
    expect(channel.call('app_version', {})).toBeNull();
    socket.deliver({ id: 1, ok: true, value: 'early' });
    expect(channel.ready).toBe(false);

    socket.deliver({ ready: true });
    expect(channel.ready).toBe(true);
    expect(channel.call('app_version', {})).not.toBeNull();
  });

  it('settles each call with the answer that carries its id, in any order', async () => {
    const { socket, channel } = readyChannel();
    const first = channel.call('get_log', { path: '/r', limit: 2 })!;
    const firstCall = socket.lastCall();
    const second = channel.call('app_version', {})!;
    const secondCall = socket.lastCall();
    expect(firstCall).toEqual({ id: firstCall.id, cmd: 'get_log', args: { path: '/r', limit: 2 } });
    expect(secondCall.id).not.toBe(firstCall.id);

    socket.deliver({ id: secondCall.id, ok: false, error: 'Failed.' });
    socket.deliver('not json');
    socket.deliver({ id: 999, ok: true, value: 'stray' });
    socket.deliver({ id: firstCall.id, ok: true, value: [1, 2] });

    await expect(second).resolves.toEqual({ id: secondCall.id, ok: false, error: 'Failed.' });
    await expect(first).resolves.toEqual({ id: firstCall.id, ok: true, value: [1, 2] });
  });

  it('ends the waiting calls when the connection closes, and is not used again', async () => {
    const { socket, channel } = readyChannel();
    const waiting = channel.call('get_status', { path: '/r' })!;
    socket.close();
    await expect(waiting).rejects.toBe(CHANNEL_LOST);
    expect(channel.ready).toBe(false);
    expect(channel.call('app_version', {})).toBeNull();
  });

  it('leaves a call too long for one message to another way', () => {
    const { socket, channel } = readyChannel();
    const sentBefore = socket.sent.length;
    expect(channel.call('write_file', { content: 'x'.repeat(CHANNEL_MESSAGE_LIMIT) })).toBeNull();
    expect(socket.sent.length).toBe(sentBefore);
  });
});
