import { execFileSync } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { writeFile } from 'node:fs/promises';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { join } from 'node:path';

/** One chat-completions request as the fake server received it. */
export interface ChatRequest {
  model: string;
  messages: { role: string; content: string }[];
}

/** The answer the fake server gives: the reply text, or a status and body of its own. */
export type FakeReply = string | { status: number; body: string };

export interface FakeOpenAi {
  /** The base address to set as the compatible provider's server. */
  baseUrl: string;
  requests: ChatRequest[];
  /** Chooses the reply to each request; replaced by tests as they go. */
  reply: (request: ChatRequest) => FakeReply;
  stop(): Promise<void>;
}

/** An OpenAI-compatible server on a free loopback port: chat completions only. */
export async function startFakeOpenAi(): Promise<FakeOpenAi> {
  const fake: FakeOpenAi = { baseUrl: '', requests: [], reply: () => 'OK', stop: async () => undefined };
  const server: Server = createServer((req, res) => {
    let body = '';
    req.on('data', (chunk) => (body += chunk));
    req.on('end', () => {
      if (req.method !== 'POST' || !req.url?.endsWith('/chat/completions')) {
        res.writeHead(404).end('{"error":{"message":"not found"}}');
        return;
      }
      const request = JSON.parse(body) as ChatRequest;
      fake.requests.push(request);
      const reply = fake.reply(request);
      if (typeof reply !== 'string') {
        res.writeHead(reply.status, { 'content-type': 'application/json' }).end(reply.body);
        return;
      }
      const answer = { choices: [{ index: 0, message: { role: 'assistant', content: reply } }] };
      res.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify(answer));
    });
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  fake.baseUrl = `http://127.0.0.1:${(server.address() as AddressInfo).port}/v1`;
  fake.stop = () => new Promise((done) => server.close(() => done()));
  return fake;
}

/**
 * A rule of the fake command-line tools: the first rule whose text appears in
 * the tool's arguments or input gives the answer. With `gate` (a pipe made by
 * `makeGate`), the tool answers only once the test opens the gate, so a test
 * can look at the window while the answer is awaited.
 */
export interface ToolRule {
  contains: string;
  answer: string;
  gate?: string;
}

// Runs as `claude` or `codex`: records its input, answers by the rules, and
// for codex writes the answer where --output-last-message says.
const TOOL_SCRIPT = `#!/usr/bin/env node
const fs = require('node:fs');
const path = require('node:path');
const dir = process.env.TARN_FAKE_AI_DIR;
const tool = path.basename(process.argv[1]);
const args = process.argv.slice(2);
if (args[0] === '--version') { console.log(tool === 'claude' ? '2.1.0 (Claude Code)' : 'codex-cli 0.40.0'); process.exit(0); }
let input = '';
process.stdin.on('data', (c) => (input += c));
process.stdin.on('end', () => {
  const haystack = args.join('\\n') + '\\n' + input;
  fs.appendFileSync(path.join(dir, tool + '.log'), JSON.stringify({ args, input }) + '\\n');
  const rules = JSON.parse(fs.readFileSync(path.join(dir, 'rules.json'), 'utf8'));
  const rule = rules.find((r) => haystack.includes(r.contains));
  if (!rule) { process.stderr.write('no rule for this prompt'); process.exit(3); }
  const answer = () => {
    const out = args.indexOf('--output-last-message');
    if (tool === 'codex' && out >= 0) fs.writeFileSync(args[out + 1], rule.answer);
    else process.stdout.write(rule.answer);
  };
  // Reading the gate, a named pipe, blocks until the test writes to it and closes it.
  if (rule.gate) fs.readFile(rule.gate, () => answer());
  else answer();
});
`;

export interface FakeTools {
  /** The folder holding `claude` and `codex`, to put first on PATH. */
  bin: string;
  /** The folder the tools read their rules from and log to; TARN_FAKE_AI_DIR. */
  dir: string;
  setRules(rules: ToolRule[]): void;
  remove(): void;
}

export function makeFakeTools(): FakeTools {
  const dir = mkdtempSync('/var/tmp/tarn-fake-ai-');
  const bin = join(dir, 'bin');
  writeFileSync(join(dir, 'rules.json'), '[]');
  mkdirSync(bin, { recursive: true });
  for (const tool of ['claude', 'codex']) {
    const file = join(bin, tool);
    writeFileSync(file, TOOL_SCRIPT);
    chmodSync(file, 0o755);
  }
  return {
    bin,
    dir,
    setRules: (rules) => writeFileSync(join(dir, 'rules.json'), JSON.stringify(rules)),
    remove: () => rmSync(dir, { recursive: true, force: true }),
  };
}

/** A gate for a tool rule: a named pipe the tool's read waits on. */
export function makeGate(path: string): string {
  execFileSync('mkfifo', [path]);
  return path;
}

/** Lets the tool waiting on `gate` answer: the write completes once the tool has read it. */
export function openGate(gate: string): Promise<void> {
  return writeFile(gate, 'open');
}
