import { describe, expect, it } from 'vitest';
import { isSshRemote, signInPageFor, tokenPageFor } from './token-pages';

describe('tokenPageFor', () => {
  it.each([
    ['github.com', 'https://github.com/settings/tokens/new?scopes=repo,workflow&description=Tarn'],
    ['GitHub.com', 'https://github.com/settings/tokens/new?scopes=repo,workflow&description=Tarn'],
    [
      'gitlab.com',
      'https://gitlab.com/-/user_settings/personal_access_tokens?name=Tarn&scopes=read_repository,write_repository',
    ],
    [
      'code.GitLab.example.org',
      'https://code.GitLab.example.org/-/user_settings/personal_access_tokens?name=Tarn&scopes=read_repository,write_repository',
    ],
    ['bitbucket.org', 'https://id.atlassian.com/manage-profile/security/api-tokens'],
    ['mygitlab.example.org', null],
    ['git.example.com', null],
    ['127.0.0.1:8080', null],
    [null, null],
  ])('%s', (host, page) => {
    expect(tokenPageFor(host)).toBe(page);
  });

  it('signs in on GitHub’s login page and on any other host’s front page', () => {
    expect(signInPageFor('github.com')).toBe('https://github.com/login');
    expect(signInPageFor('git.example.com')).toBe('https://git.example.com');
    expect(signInPageFor(null)).toBeNull();
  });
});

describe('isSshRemote', () => {
  it.each([
    { name: 'ssh transport', transport: 'ssh' as const, message: 'x', ssh: true },
    { name: 'https transport naming a key', transport: 'https' as const, message: 'Permission denied (publickey)', ssh: false },
    { name: 'unknown transport, publickey', transport: null, message: 'Permission denied (PublicKey).', ssh: true },
    { name: 'unknown transport, ssh key', transport: null, message: 'Add your SSH key', ssh: true },
    { name: 'unknown transport, scp address', transport: null, message: 'fatal: git@host:repo', ssh: true },
    { name: 'unknown transport, other text', transport: null, message: 'Authentication failed', ssh: false },
  ])('$name', ({ transport, message, ssh }) => {
    expect(isSshRemote({ transport, message })).toBe(ssh);
  });
});
