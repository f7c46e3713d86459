import { mount } from 'svelte';
import '../app.css';
import BigDiffPage from './BigDiffPage.svelte';

const target = document.getElementById('app');
if (!target) throw new Error('The page has no #app element.');

export default mount(BigDiffPage, { target });
