import { expect, it } from 'vitest';
import { writeBadges, type BadgeView } from './badge-writer';

const badge = (label: string, frame = '<b></b><span class="text"></span>', extra: BadgeView['attributes'] = []): BadgeView => ({
  frame,
  attributes: [['class', 'badge'], ['title', label], ...extra],
  label,
  labelClass: 'text',
});

it('re-uses the badges of the same frame, and builds or drops the others', () => {
  const holder = document.createElement('span');
  writeBadges(holder, [badge('main', undefined, [['data-drop-branch', 'main']]), badge('v<1>', '<i></i><span class="text"></span>')]);
  const [first, second] = [...holder.children];
  expect(holder.innerHTML).toBe(
    '<span class="badge" title="main" data-drop-branch="main"><b></b><span class="text">main</span></span>' +
      '<span class="badge" title="v<1>"><i></i><span class="text">v&lt;1&gt;</span></span>',
  );

  writeBadges(holder, [badge('dev'), badge('+2', '')]);
  expect(holder.children[0]).toBe(first);
  expect(holder.children[1]).not.toBe(second);
  expect(holder.innerHTML).toBe('<span class="badge" title="dev"><b></b><span class="text">dev</span></span><span class="badge" title="+2">+2</span>');

  writeBadges(holder, []);
  expect(holder.children).toHaveLength(0);
});

it('hands the badges one row lets go of to the next row, text nodes and all', () => {
  const frame = '<u></u><span class="text"></span>';
  const first = document.createElement('span');
  writeBadges(first, [badge('topic', frame, [['data-drop-branch', 'topic']])]);
  const made = first.children[0];
  const text = made.querySelector('.text')!.firstChild;
  writeBadges(first, []);

  const second = document.createElement('span');
  writeBadges(second, [badge('release', frame)]);
  expect(second.children[0]).toBe(made);
  expect(second.querySelector('.text')!.firstChild).toBe(text);
  expect(second.innerHTML).toBe('<span class="badge" title="release"><u></u><span class="text">release</span></span>');
});
