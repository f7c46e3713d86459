import { mount } from 'svelte';
import App from './App.svelte';
import './fonts';
import './app.css';
import { installHttpShell } from './shell/http-shell';

installHttpShell();

const target = document.getElementById('app');
if (!target) throw new Error('The page has no #app element.');

export default mount(App, { target });
