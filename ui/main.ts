import { mount } from 'svelte';
import App from './App.svelte';
import './fonts';
import './app.css';
import { rootCreateDialogs } from './files/file-dialogs';
import { refDialogs } from './refs/ref-dialogs';
import { installCreateDialogs } from './shell/create-dialogs';
import { installHttpShell } from './shell/http-shell';
import { app, chrome } from './shell/session';
import { beginOpening, firstCallsSent } from './shell/startup.svelte';

installHttpShell();
// The file explorer's own dialogs stand behind "File…" and "Folder…", with its texts and name rule.
installCreateDialogs({ ...refDialogs(app, chrome), ...rootCreateDialogs(chrome) });
// The repositories to show go out as the page's first calls, before anything is mounted: the
// core reads them while the interface mounts. Waiting for the start folder's answer is capped,
// so a slow answer never holds up the window's first frame for long.
void beginOpening(app);
await firstCallsSent(100);

const target = document.getElementById('app');
if (!target) throw new Error('The page has no #app element.');

export default mount(App, { target });
