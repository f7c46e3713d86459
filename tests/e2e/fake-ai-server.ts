import { createServer, type IncomingMessage, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';

export interface FakeAiServer {
  /** The chat-completions base address, ending in /v1. */
  base: string;
  /** Each request's method, path and authorization header, in order. */
  requests: { method: string; path: string; authorization: string | undefined }[];
  stop(): Promise<void>;
}

function body(request: IncomingMessage): Promise<string> {
  return new Promise((done) => {
    let text = '';
    request.on('data', (chunk: Buffer) => (text += chunk.toString()));
    request.on('end', () => done(text));
  });
}

/** An OpenAI-compatible server on 127.0.0.1 that lists `models` and answers every chat with `answer`. */
export async function startFakeAiServer(models: string[], answer: string): Promise<FakeAiServer> {
  const requests: FakeAiServer['requests'] = [];
  const server: Server = createServer(async (request, response) => {
    await body(request);
    requests.push({ method: request.method ?? '', path: request.url ?? '', authorization: request.headers.authorization });
    response.setHeader('content-type', 'application/json');
    if (request.method === 'GET' && request.url === '/v1/models') {
      response.end(JSON.stringify({ object: 'list', data: models.map((id) => ({ id, object: 'model' })) }));
    } else if (request.method === 'POST' && request.url === '/v1/chat/completions') {
      response.end(JSON.stringify({ choices: [{ index: 0, message: { role: 'assistant', content: answer } }] }));
    } else {
      response.statusCode = 404;
      response.end(JSON.stringify({ error: { message: 'not found' } }));
    }
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address() as AddressInfo;
  return {
    base: `http://127.0.0.1:${port}/v1`,
    requests,
    stop: () => new Promise((done) => server.close(() => done())),
  };
}
