import { mount } from 'svelte';
import '../fonts';
import '../app.css';
import ConflictPage from './conflict-page.svelte';

const target = document.getElementById('app');
if (!target) throw new Error('The page has no #app element.');

export default mount(ConflictPage, { target });
