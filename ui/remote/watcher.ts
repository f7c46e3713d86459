import { invoke } from '../shell/command-client';
import { RepoClient } from '../shell/repo-client';
import { currentShell } from '../shell/shell-bridge';
import { SignInWatcher } from './sign-in-watcher.svelte';

/** The application's one sign-in watcher, on the core's commands and the sign-in window. */
export const signInWatcher = new SignInWatcher({
  checkAccess: (path) => RepoClient.checkRemoteAccess(path),
  storeCredential: (path, username, secret) => RepoClient.storeCredential(path, username, secret),
  openWindow: (url, title) => invoke('open_auth_window', { url, title }),
  closeWindow: () => invoke('close_auth_window'),
  focusWindow: () => invoke('focus_auth_window'),
  // Outside the shell (the demonstration) no window exists, so no event ever comes.
  listenWindow: (callback) => currentShell()?.listen('auth-window', callback) ?? (() => {}),
});
