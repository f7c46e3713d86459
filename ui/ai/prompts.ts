import type { AiConfig, BranchInfo, CommitInfo, ProviderId, RepoInfo, StatusEntry } from '../shell/records';

/** Diffs attached to an assistant question are cut here. */
export const ATTACHMENT_LIMIT = 150000;
/** The diff sent for a commit message is cut here. */
export const COMMIT_DIFF_LIMIT = 30000;
/** Bullets kept in a generated description, and asked for in the commit prompt. */
export const COMMIT_BULLET_LIMIT = 4;
export const COMMIT_SUBJECTS = 15;
export const COMMIT_FILE_LINES = 80;
export const DESCRIBED_BRANCHES = 30;
export const DESCRIBED_STATUS = 60;
export const DESCRIBED_COMMITS = 12;

export const EFFORT = { commitMessage: 'low', assistant: 'medium', conflicts: 'medium' } as const;

/**
 * A text cut to `limit` characters, with a note saying how much was left
 * out; the count is grouped the way the user's locale writes numbers.
 */
export function truncate(text: string, label: string, limit: number, locale?: string): string {
  if (text.length <= limit) return text;
  const left = (text.length - limit).toLocaleString(locale);
  return `${text.slice(0, limit)}\n\n[${label} truncated: ${left} more characters were not included]`;
}

const PROVIDER_LABELS: Record<Exclude<ProviderId, 'none'>, string> = {
  anthropic: 'Claude API',
  'claude-code': 'Claude Code',
  openai: 'OpenAI API',
  codex: 'Codex CLI',
  compatible: 'Local / compatible',
};

/** Which provider answers, as shown under the assistant's title and in the conflict help. */
export function providerCaption(config: AiConfig): string {
  if (config.provider === 'none') return 'Not set up';
  const label = PROVIDER_LABELS[config.provider];
  return config.model ? `${label} · ${config.model}` : label;
}

/** What the assistant is told about the repository; worked out afresh for every request. */
export interface RepoPicture {
  repo: RepoInfo | null;
  branches: readonly BranchInfo[];
  status: readonly StatusEntry[];
  commits: readonly CommitInfo[];
}

export function describeRepository({ repo, branches, status, commits }: RepoPicture): string {
  const lines = [`Repository: ${repo?.name || 'unknown'}`];
  const current = branches.find((b) => b.kind === 'local' && b.isHead);
  if (current) {
    const tracking = current.upstream
      ? ` (tracks ${current.upstream}; ${current.ahead} ahead, ${current.behind} behind)`
      : ' (no upstream)';
    lines.push(`Current branch: ${current.name}${tracking}`);
  } else {
    lines.push(`Current branch: ${repo?.head || 'detached HEAD'}`);
  }
  const locals = branches.filter((b) => b.kind === 'local').map((b) => b.name);
  if (locals.length > 0) {
    const more = locals.length > DESCRIBED_BRANCHES ? ', …' : '';
    lines.push(`Local branches: ${locals.slice(0, DESCRIBED_BRANCHES).join(', ')}${more}`);
  }
  if (status.length > 0) {
    lines.push(`Uncommitted changes (${status.length}):`);
    for (const e of status.slice(0, DESCRIBED_STATUS)) {
      lines.push(`- ${e.staged ? 'staged' : 'unstaged'} ${e.status}: ${e.path}`);
    }
    if (status.length > DESCRIBED_STATUS) lines.push(`- … and ${status.length - DESCRIBED_STATUS} more`);
  } else {
    lines.push('Working tree: clean');
  }
  lines.push('Recent commits:');
  for (const c of commits.slice(0, DESCRIBED_COMMITS)) lines.push(`- ${c.shortHash} ${c.subject} (${c.author})`);
  return lines.join('\n');
}

const ASSISTANT_PARAGRAPHS = [
  'You are the assistant built into Tarn, a desktop Git client. You help a developer understand and manage their Git repository: explain changes and commits, write commit messages and pull request descriptions, review diffs, and suggest Git commands.',
  'Be concise and concrete, and refer to files by path. Use Markdown. Put commands in fenced code blocks. Prefer safe commands, and clearly warn before anything that can lose work (reset --hard, push --force, clean, deleting branches).',
];

export function assistantSystemPrompt(picture: RepoPicture): string {
  return `${ASSISTANT_PARAGRAPHS.join('\n\n')}\n\nCurrent state of the repository:\n${describeRepository(picture)}`;
}

export const COMMIT_SYSTEM_PROMPT = [
  'You write short, well-structured Git commit messages. Your reply is pasted directly into the commit message box, so it must contain the commit message and nothing else.',
  '',
  'Format, exactly:',
  '- Line 1: the summary, ideally under 60 characters (never over 72). If the recent commit subjects show a clear convention (for example Conventional Commits like "feat: ..." or a ticket prefix), follow it; otherwise use the imperative mood ("Add", "Fix", "Refactor"). No trailing period.',
  '- Line 2: empty.',
  `- Then 1 to ${COMMIT_BULLET_LIMIT} "- " bullets, one line each (under 90 characters), most important first.`,
  '',
  'Be brief:',
  '- Describe intent and effect (what changed for the user or the code, and why), not a file-by-file tour.',
  '- Group related edits into one bullet. Skip trivial details: formatting, imports, renames, lockfiles, generated files.',
  '- For a small, single-purpose change, write just the summary line with no body.',
  '',
  'Never include a git command (such as git commit -m), code fences, quotes around the message, Markdown headings or bold, or any text before or after the message. Do not run any commands or read any files; everything you need is below.',
].join('\n');

/** The one user message of a commit-message request. */
export function commitMessageRequest(
  commits: readonly CommitInfo[],
  files: readonly StatusEntry[],
  heading: string,
  diff: string,
  locale?: string,
): string {
  const subjects = commits.slice(0, COMMIT_SUBJECTS).map((c) => `- ${c.subject}`);
  const fileLines = [...new Set(files.map((e) => `- ${e.status}: ${e.path}`))].slice(0, COMMIT_FILE_LINES);
  return [
    'Recent commit subjects in this repository:',
    subjects.length > 0 ? subjects.join('\n') : '(no commits yet)',
    '',
    'Files in this commit:',
    fileLines.join('\n'),
    '',
    `${heading}:`,
    truncate(diff, 'Diff', COMMIT_DIFF_LIMIT, locale),
  ].join('\n');
}
