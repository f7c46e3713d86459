import { flushSync, mount, unmount } from 'svelte';
import { afterEach, expect, it } from 'vitest';
import GraphCell from './GraphCell.svelte';
import { layoutGraph } from './graph-layout';

afterEach(() => {
  document.body.innerHTML = '';
});

it('draws the strokes, then the HEAD halo beneath the node, in a column sized for its lanes', () => {
  const { rows, maxLanes } = layoutGraph([
    { hash: 'm', parents: ['a', 'b'] },
    { hash: 'a', parents: [] },
    { hash: 'b', parents: [] },
  ]);
  const cell = mount(GraphCell, { target: document.body, props: { row: rows[0], maxLanes, rowHeight: 30, isHead: true } });
  flushSync();
  const svg = document.querySelector('svg')!;
  expect([svg.getAttribute('width'), svg.getAttribute('height')]).toEqual(['44', '30']);
  expect([...svg.children].map((e) => (e.tagName === 'path' ? 'path' : e.getAttribute('class')!.split(' ')[0]))).toEqual([
    'path',
    'path',
    'halo',
    'ring',
  ]);
  expect([...svg.querySelectorAll('path')].map((p) => p.getAttribute('d'))).toEqual(['M14 15V30', 'M14 15C14 22.5 30 22.5 30 30']);
  expect(svg.querySelector('.ring')?.getAttribute('r')).toBe('4');
  unmount(cell);
});
