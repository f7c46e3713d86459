import type { GitFailure } from '../shell/records';

/** GitHub's public site; enterprise servers have their own names and no known pages. */
export const GITHUB_HOST = 'github.com';
const BITBUCKET_HOST = 'bitbucket.org';
const ATLASSIAN_ACCOUNT = 'https://id.atlassian.com';

function bareHost(host: string | null): string {
  return (host ?? '').toLowerCase().replace(/^www\./, '');
}

export function isGitHubHost(host: string | null): boolean {
  return bareHost(host) === GITHUB_HOST;
}

export function isGitLabHost(host: string | null): boolean {
  const name = (host ?? '').toLowerCase();
  return name.startsWith('gitlab.') || name.includes('.gitlab.');
}

export function isBitbucketHost(host: string | null): boolean {
  return bareHost(host) === BITBUCKET_HOST;
}

/** The page that makes a personal access token for `host`, or null when none is known. */
export function tokenPageFor(host: string | null): string | null {
  if (!host) return null;
  if (isGitHubHost(host)) return `https://${GITHUB_HOST}/settings/tokens/new?scopes=repo,workflow&description=Tarn`;
  if (isGitLabHost(host)) {
    return `https://${host}/-/user_settings/personal_access_tokens?name=Tarn&scopes=read_repository,write_repository`;
  }
  if (isBitbucketHost(host)) return `${ATLASSIAN_ACCOUNT}/manage-profile/security/api-tokens`;
  return null;
}

/** Where the user signs in to `host`; null without a host. */
export function signInPageFor(host: string | null): string | null {
  if (!host) return null;
  if (isGitHubHost(host)) return `https://${GITHUB_HOST}/login`;
  return `https://${host}`;
}

/** The page listing the account's SSH keys, for the hosts whose page is known. */
export function sshKeysPageFor(host: string | null): string | null {
  if (!host) return null;
  if (isGitHubHost(host)) return `https://${GITHUB_HOST}/settings/keys`;
  if (isGitLabHost(host)) return `https://${host}/-/user_settings/ssh_keys`;
  return null;
}

/** GitHub's list of the account's tokens, where single sign-on is enabled for one. */
export const GITHUB_TOKENS_PAGE = `https://${GITHUB_HOST}/settings/tokens`;

/** Whether the failed remote signs in with SSH keys rather than a password or token. */
export function isSshRemote(failure: Pick<GitFailure, 'transport' | 'message'>): boolean {
  if (failure.transport === 'ssh') return true;
  if (failure.transport === 'https') return false;
  const text = failure.message.toLowerCase();
  return text.includes('publickey') || text.includes('ssh key') || text.includes('git@');
}
