import type { FailureKind, GitFailure } from '../shell/records';
import type { RemoteOp } from '../shell/repo-tab.svelte';

/** The four texts that explain one failed remote operation. */
export interface IssueTexts {
  /** "Push didn't go through", always the same shape. */
  banner: string;
  /** Follows the banner in the strip. */
  title: string;
  /** The help panel's heading. */
  heading: string;
  /** The help panel's first paragraph. */
  lead: string;
}

export function capitalizeOp(op: RemoteOp): string {
  return op.charAt(0).toUpperCase() + op.slice(1);
}

/** The host named in a sentence: the failure's host, or "the remote". */
export function hostName(failure: Pick<GitFailure, 'host'>): string {
  return failure.host ?? 'the remote';
}

/** The remote and its host, as far as they are known. */
function remoteName(failure: Pick<GitFailure, 'host' | 'remote'>): string {
  if (failure.remote && failure.host) return `${failure.remote} (${failure.host})`;
  return failure.remote ?? hostName(failure);
}

/** What did not happen, so the user knows nothing was lost. */
export function nothingHappened(op: RemoteOp): string {
  if (op === 'push') return 'Nothing was pushed: your commits are safe on this computer.';
  return `Nothing was ${op === 'fetch' ? 'fetched' : 'pulled'}.`;
}

/** The texts for a failed `op`; `branch` is the current branch's name, when there is one. */
export function issueTexts(op: RemoteOp, failure: GitFailure, branch: string | null = null): IssueTexts {
  const h = hostName(failure);
  const r = remoteName(failure);
  const n = nothingHappened(op);
  const banner = `${capitalizeOp(op)} didn't go through`;
  const texts: Record<FailureKind, Omit<IssueTexts, 'banner'>> = {
    sso: {
      title: `single sign-on needed for ${h}`,
      heading: 'Single sign-on required',
      lead: `${h} needs you to authorize your access through your organization's single sign-on (SSO) before Git can use it. ${n}`,
    },
    auth: {
      title: `couldn't sign in to ${h}`,
      heading: 'Sign-in required',
      lead: `Git couldn't sign in to ${r}: it needs credentials, or the ones it has were refused. ${n}`,
    },
    behind: {
      title: 'the remote has newer commits',
      heading: 'The remote has newer commits',
      lead: `Someone pushed to ${branch ?? 'this branch'} before you. Pull their changes, then push again. ${n}`,
    },
    rejected: {
      title: `${h} refused it`,
      heading: 'The remote refused the push',
      lead: `${h} rejected it, usually because the branch is protected or a server check failed. Push to a new branch and open a pull request instead, or see the details below.`,
    },
    'not-pushed': {
      title: "your commits aren't on the remote yet",
      heading: "The push didn't finish",
      lead: `Git ended without an error, but some commits still aren't on ${r}. This can happen when a sign-in step was interrupted. Try again; if it keeps happening, check the details below.`,
    },
    network: {
      title: `couldn't reach ${h}`,
      heading: `Couldn't reach ${h}`,
      lead: `Check your internet connection or VPN, then try again. ${n}`,
    },
    other: {
      title: 'git reported an error',
      heading: `${capitalizeOp(op)} failed`,
      lead: `${n} Git's message is below.`,
    },
  };
  return { banner, ...(texts[failure.kind] ?? texts.other) };
}

/** The primary action's label: a pull first when the branch is behind, else the same operation again. */
export function retryLabel(op: RemoteOp, kind: FailureKind): string {
  return kind === 'behind' ? 'Pull, then push' : `Retry ${op}`;
}

/** The icon shown for a kind; sign-in kinds take the conflict colour, the rest the warning colour. */
export function issueIcon(kind: FailureKind): { icon: 'key' | 'lock' | 'cloud' | 'alert'; tone: 'conflict' | 'warning' } {
  if (kind === 'sso') return { icon: 'key', tone: 'conflict' };
  if (kind === 'auth') return { icon: 'lock', tone: 'conflict' };
  if (kind === 'network') return { icon: 'cloud', tone: 'warning' };
  return { icon: 'alert', tone: 'warning' };
}

/** Whether Git's message starts out open in the panel. */
export function messageOpenAtFirst(kind: FailureKind): boolean {
  return kind === 'other' || kind === 'rejected';
}
