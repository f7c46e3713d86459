import { demoPickFolder } from '../demo/demo-backend';
import { currentShell } from './shell-bridge';

/** The platform's folder picker; the demonstration answers with a sample folder. Null when cancelled. */
export function pickFolder(title: string): Promise<string | null> {
  const shell = currentShell();
  return shell ? shell.pickFolder(title) : Promise.resolve(demoPickFolder(title));
}

/** The platform's yes/no box with a warning icon; the browser's own outside the shell. */
export function confirmBox(message: string, title = 'Tarn', okLabel = 'OK'): Promise<boolean> {
  const shell = currentShell();
  if (shell) return shell.confirm(message, { title, okLabel });
  return Promise.resolve(window.confirm(message));
}
