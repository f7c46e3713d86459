import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

// Fixed identity and dates, so the repositories the tests make look the same every run.
const GIT_ENV = {
  ...process.env,
  GIT_AUTHOR_NAME: 'Test Author',
  GIT_AUTHOR_EMAIL: 'author@example.com',
  GIT_COMMITTER_NAME: 'Test Author',
  GIT_COMMITTER_EMAIL: 'author@example.com',
  GIT_AUTHOR_DATE: '2024-01-01T12:00:00Z',
  GIT_COMMITTER_DATE: '2024-01-01T12:00:00Z',
  GIT_CONFIG_NOSYSTEM: '1',
  GIT_TERMINAL_PROMPT: '0',
};

/** Runs git in a folder and gives its trimmed output; throws with Git's text when it fails. */
export function git(cwd: string, ...args: string[]): string {
  return execFileSync('git', args, { cwd, env: GIT_ENV, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }).trim();
}

/** Like `git`, but a failing exit code is an answer, not an error. */
export function gitStatus(cwd: string, ...args: string[]): number {
  try {
    execFileSync('git', args, { cwd, env: GIT_ENV, stdio: 'ignore' });
    return 0;
  } catch (error) {
    return (error as { status?: number }).status ?? 1;
  }
}

export interface RepoFixture {
  root: string;
  /** The repository the interface opens, tracking `remote`'s main. */
  work: string;
  /** A bare repository on disk serving as the remote. */
  remote: string;
  /** A second clone, for commits that arrive from elsewhere. */
  other: string;
  write(repo: string, file: string, text: string): void;
  commitAll(repo: string, message: string): void;
  remove(): void;
}

/** A working repository with one commit, pushed to a local bare remote that a second clone shares. */
export function makeRepoFixture(): RepoFixture {
  // Under /var/tmp: on disk, not a memory file system.
  const root = mkdtempSync('/var/tmp/tarn-e2e-');
  const remote = join(root, 'remote.git');
  const work = join(root, 'work');
  const other = join(root, 'other');
  const write = (repo: string, file: string, text: string) => {
    const path = join(repo, file);
    mkdirSync(join(path, '..'), { recursive: true });
    writeFileSync(path, text);
  };
  const commitAll = (repo: string, message: string) => {
    git(repo, 'add', '-A');
    git(repo, 'commit', '-q', '-m', message);
  };

  git(root, 'init', '-q', '--bare', '-b', 'main', remote);
  git(root, 'init', '-q', '-b', 'main', work);
  git(work, 'config', 'pull.rebase', 'false');
  write(work, 'a.txt', 'one\ntwo\nthree\n');
  commitAll(work, 'First commit');
  git(work, 'remote', 'add', 'origin', remote);
  git(work, 'push', '-q', '-u', 'origin', 'main');
  git(root, 'clone', '-q', remote, other);

  return { root, work, remote, other, write, commitAll, remove: () => rmSync(root, { recursive: true, force: true }) };
}
