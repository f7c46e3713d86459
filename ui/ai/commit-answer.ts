/** A commit message as the composer takes it. */
export interface CommitMessage {
  summary: string;
  description: string;
}

const GIT_COMMIT = /git\s+commit\b/;
// A -m or --message argument: double-quoted, $'…' or single-quoted.
const MESSAGE_ARGUMENT = /(?:-m|--message)(?:\s+|=)(?:"((?:[^"\\]|\\[\s\S])*)"|\$'((?:[^'\\]|\\[\s\S])*)'|'([^']*)')/g;
const FENCED = /`{3,}[^\n`]*\n([\s\S]*?)`{3,}/;
const PREAMBLE = /^(?:here['\u2019]s|here is|sure|certainly|okay|ok)\b.*:\s*$/i;
const LABEL = /^\**(?:commit message|message|subject|summary|title)\**:[*\s]*/i;
const BULLET = /^\s*[-*•]\s/;
const QUOTES = `"'\``;

function unescapeArgument(text: string): string {
  return text.replace(/\\(n|["'\\$`])/g, (_, c: string) => (c === 'n' ? '\n' : c)).trim();
}

/** The message arguments of a `git commit` command in the answer, joined; null when there are none. */
function commandMessages(answer: string): string | null {
  const start = answer.search(GIT_COMMIT);
  if (start < 0) return null;
  const fence = answer.indexOf('```', start);
  const command = answer.slice(start, fence < 0 ? undefined : fence);
  const found: string[] = [];
  for (const m of command.matchAll(MESSAGE_ARGUMENT)) found.push(unescapeArgument(m[1] ?? m[2] ?? m[3] ?? ''));
  return found.length > 0 ? found.join('\n\n') : null;
}

function cleanSummary(line: string): string {
  let s = line.trim().replace(/^#+\s*/, '');
  if (s.length >= 4 && s.startsWith('**') && s.endsWith('**')) s = s.slice(2, -2);
  if (s.length >= 2 && QUOTES.includes(s[0]) && QUOTES.includes(s[s.length - 1])) s = s.slice(1, -1);
  return s.trim();
}

/** The description up to the bullet limit: at most `limit` bullets, and no text after the last one kept. */
function limitBullets(description: string, limit: number): string {
  if (!Number.isFinite(limit)) return description;
  const lines = description.split('\n');
  let bullets = 0;
  let end = lines.length;
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i];
    if (BULLET.test(line)) {
      if (bullets === limit) {
        end = i;
        break;
      }
      bullets++;
    } else if (line.trim() !== '' && bullets >= limit) {
      end = i;
      break;
    }
  }
  return lines.slice(0, end).join('\n').trim();
}

/**
 * A model's answer as a commit message. Models wrap messages in many ways
 * (a `git commit -m` command, a fenced block, a "Here's…:" line, a
 * "Summary:" label, a heading, bold or quotes); each is taken off.
 */
export function parseCommitAnswer(answer: string, bulletLimit = Infinity): CommitMessage {
  let text = answer.replace(/\r\n/g, '\n').trim();
  const fromCommand = commandMessages(text);
  if (fromCommand !== null) text = fromCommand;
  else {
    const fenced = FENCED.exec(text);
    if (fenced) text = fenced[1];
  }
  const lines = text.trim().split('\n');
  while (lines.length > 1 && (lines[0].trim() === '' || PREAMBLE.test(lines[0]))) lines.shift();
  let summary = cleanSummary(lines[0].replace(LABEL, ''));
  let description = lines
    .slice(1)
    .join('\n')
    .replace(/^(?:[ \t]*\n)+/, '');
  const closing = /\n(["'`])$/.exec(description);
  if (closing) {
    description = description.slice(0, closing.index);
    // The quote that closed the message on a line of its own opened it before the summary.
    if (summary.startsWith(closing[1])) summary = summary.slice(1).trim();
  }
  return { summary, description: limitBullets(description.trim(), bulletLimit) };
}
