import { providerReady, type AiEnv } from './ai-env';
import { parseCommitAnswer, type CommitMessage } from './commit-answer';
import { COMMIT_BULLET_LIMIT, COMMIT_SYSTEM_PROMPT, commitMessageRequest, EFFORT } from './prompts';
import { errorText } from '../shell/errors';
import { AiClient, RepoClient } from '../shell/repo-client';
import type { RepoTab } from '../shell/repo-tab.svelte';

export const NO_MESSAGE = "The model didn't return a commit message.";

/**
 * A commit message written by the model from the staged diff, or from every
 * change when nothing is staged. Nothing when there is nothing to describe,
 * no provider, or the request fails; each case says so.
 */
export async function writeCommitMessage(tab: RepoTab, env: AiEnv): Promise<CommitMessage | null> {
  if (!providerReady(tab, env)) return null;
  const repo = tab.repo;
  if (!repo) return null;
  try {
    let heading = 'Staged changes';
    let files = tab.status.filter((e) => e.staged);
    let diff = await RepoClient.stagedDiff(repo.path);
    if (diff.trim() === '') {
      heading = 'Changes to commit';
      files = tab.status;
      diff = await RepoClient.workingDiff(repo.path);
    }
    if (diff.trim() === '') {
      tab.toast('info', 'Nothing to commit', 'Your working tree is clean.');
      return null;
    }
    const request = commitMessageRequest(tab.commits, files, heading, diff);
    const answer = await AiClient.complete(
      env.config(),
      COMMIT_SYSTEM_PROMPT,
      [{ role: 'user', content: request }],
      EFFORT.commitMessage,
      repo.path,
    );
    const message = parseCommitAnswer(answer, COMMIT_BULLET_LIMIT);
    if (message.summary === '') throw NO_MESSAGE;
    return message;
  } catch (error) {
    tab.toast('error', "Couldn't generate a message", errorText(error));
    return null;
  }
}

/** The draft a generated message becomes: the summary, a blank line and the description. */
export function draftOf(message: CommitMessage): string {
  return message.description ? `${message.summary}\n\n${message.description}` : message.summary;
}
