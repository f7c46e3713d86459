import { askAboutDiff } from './assistant.svelte';
import { sessionEnv } from './session-env';
import type { CommitInfo } from '../shell/records';
import type { RepoTab } from '../shell/repo-tab.svelte';

/** Asks the assistant what a commit does, with its patch attached. */
export function explainCommit(tab: RepoTab, commit: CommitInfo): void {
  void askAboutDiff(tab, sessionEnv, 'explain', commit);
}
