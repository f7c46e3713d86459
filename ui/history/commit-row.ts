import { iconSvg, type IconName } from '../shell/icons';
import type { BranchInfo, CommitInfo } from '../shell/records';
import type { ColumnId } from '../shell/settings';
import { LABEL_CLASS, writeBadges, type BadgeView } from './badge-writer';
import { badgeBranch, refBadges } from './badges';
import type { ColumnLayout } from './columns';
import { rowCellShape } from './graph-drawing';
import { writeGraphCell } from './graph-cell-writer';
import type { GraphRow } from './graph-layout';
import { avatarBackgroundOfHue, avatarBoxStyle, avatarHue, initials, personTitle, relativeTime, shortDate } from './people';
import type { SyncState } from './sync';
import { fitsWithin, widthAtMost, type TextFont, type TextWidths } from './text-fit';

/** Everything one history row shows. */
export interface CommitRowInput {
  commit: CommitInfo;
  layout: ColumnLayout;
  /** The row's graph record; undefined draws an empty graph cell. */
  graph: GraphRow | undefined;
  maxLanes: number;
  rowHeight: number;
  isHead: boolean;
  selected: boolean;
  sync: SyncState | undefined;
  branches: readonly BranchInfo[];
  /** The branch a dragged badge is over, whose badges show the drop ring. */
  dropTarget: string | null;
  showAvatars: boolean;
  relativeDates: boolean;
  /** Seconds, for relative dates. */
  now: number;
  /** The list's inner width, which the columns share. */
  listWidth: number;
  /** The measured widths of the row's fonts; until there are some, every text clips. */
  textWidths: TextWidths | null;
}

const SYNC_MARK = {
  push: { icon: 'check', title: 'Committed locally, not pushed yet' },
  pull: { icon: 'cloudDown', title: 'On the remote, not pulled yet' },
  synced: { icon: 'checks', title: 'Pushed: already on the remote' },
} as const;

const BADGE_ICONS = { head: 'branch', local: 'branch', remote: 'cloud', tag: 'tag' } as const;

/**
 * The subject's style by sync state (bold to push, italic to pull), merges
 * faded; the selection and HEAD keep that style in full colour.
 */
function subjectClass(commit: CommitInfo, sync: SyncState | undefined, selected: boolean, isHead: boolean): string {
  const style = sync === 'push' ? 'push' : sync === 'pull' ? 'pull' : commit.parents.length > 1 ? 'merge' : '';
  return selected || isHead ? `${style} full`.trim() : style;
}

const SUBJECT_FONT: Partial<Record<SyncState, TextFont>> = { push: 'bold', pull: 'italic' };

// What the description cell holds before the subject: its padding, the sync
// mark and the gap after it; and a little to spare for rounding.
const BEFORE_SUBJECT = 4 + 15 + 6 + 2;
// The author cell's padding, and the avatar with its gap.
const BEFORE_NAME = 8 + 2;
const AVATAR_AND_GAP = 20 + 8;
// A badge's padding and its icon with the gap after it; the synced cloud with
// the gap before it; the gap after each badge.
const BADGE_CHROME = 7 + 7 + 11 + 4;
const BADGE_SYNCED = 4 + 10;
const BADGE_PADDING = 7 + 7;
const BADGE_GAP = 6;

type Part = 'graph' | 'mark' | 'badges' | 'subject' | 'avatar' | 'name' | 'date' | 'hash';
const PARTS: readonly Part[] = ['graph', 'mark', 'badges', 'subject', 'avatar', 'name', 'date', 'hash'];

// The keys what a row wrote is noted under, made once rather than per write.
const keysOf = (prefix: string) => Object.fromEntries(PARTS.map((part) => [part, `${prefix}:${part}`])) as Record<Part, string>;
const TEXT_KEYS = keysOf('text');
const ATTRIBUTE_KEYS = { class: keysOf('class'), title: keysOf('title') };

/**
 * The cells of one history row, kept in the document and rewritten in place.
 * A scroll hands a dozen rows new commits at a time: only the texts, classes and
 * the pieces of markup that differ are written, so the row keeps its elements
 * (and the page its layout objects) instead of building a new tree per commit.
 * Every text from the repository goes in as text or escaped.
 */
export class CommitRowCells {
  readonly #row: HTMLElement;
  #shape = '';
  #cells = new Map<ColumnId, HTMLElement>();
  #parts = new Map<Part, HTMLElement>();
  #written = new Map<string, string | number>();
  #graph: DrawnGraph | null = null;
  #layout: ColumnLayout | null = null;
  #showAvatars = false;

  constructor(row: HTMLElement) {
    this.#row = row;
  }

  update(input: CommitRowInput): void {
    const { layout, commit } = input;
    // The columns are looked at again only for another layout: a scroll hands
    // the rows new commits under the same one.
    if (layout !== this.#layout || input.showAvatars !== this.#showAvatars) {
      this.#layout = layout;
      this.#showAvatars = input.showAvatars;
      const shape = `${layout.columns.join()} ${input.showAvatars}`;
      if (shape !== this.#shape) this.#build(layout.columns, input.showAvatars, shape);
      for (const [column, cell] of this.#cells) {
        const width = `${layout.widths[column]}px`;
        if (column !== 'description' && this.#changed(`width:${column}`, width)) cell.style.width = width;
      }
    }
    const graph = this.#parts.get('graph');
    const drawn = input.graph ? { row: input.graph, maxLanes: input.maxLanes, rowHeight: input.rowHeight, isHead: input.isHead } : null;
    if (graph && !sameGraph(drawn, this.#graph)) {
      this.#graph = drawn;
      writeGraphCell(graph, drawn && rowCellShape(drawn.row, drawn.maxLanes, drawn.rowHeight, drawn.isHead));
    }
    this.#attribute('mark', 'class', input.sync ? `mark ${input.sync}` : 'mark');
    this.#attribute('mark', 'title', input.sync ? SYNC_MARK[input.sync].title : null);
    // A text clips, for its ellipsis, only when it may not fit.
    const badges = badgeViews(input);
    const holder = this.#parts.get('badges');
    if (holder) writeBadges(holder, badges.views);
    const room = descriptionWidth(input) - BEFORE_SUBJECT;
    const description = this.#cells.get('description');
    const descriptionClass = badges.width <= room ? 'cell description' : 'cell description clip';
    if (description && this.#changed('class:description', descriptionClass)) description.className = descriptionClass;
    const style = subjectClass(commit, input.sync, input.selected, input.isHead);
    const font = (input.sync && SUBJECT_FONT[input.sync]) || 'regular';
    const subjectFits = fitsWithin(commit.subject, input.textWidths?.[font], room - badges.width);
    const subjectClip = subjectFits ? '' : ' clip';
    this.#attribute('subject', 'class', style === '' ? `subject${subjectClip}` : `subject ${style}${subjectClip}`);
    const nameRoom = layout.widths.author - BEFORE_NAME - (input.showAvatars ? AVATAR_AND_GAP : 0);
    this.#attribute('name', 'class', fitsWithin(commit.author, input.textWidths?.name, nameRoom) ? 'name' : 'name clip');
    this.#text('subject', commit.subject);
    this.#text('avatar', initials(commit.author));
    this.#attribute('avatar', 'title', personTitle(commit.author, commit.email));
    const avatar = this.#parts.get('avatar');
    const hue = avatarHue(commit.author, commit.email);
    if (avatar && this.#changed('avatar:hue', hue)) avatar.style.setProperty('background', avatarBackgroundOfHue(hue));
    this.#text('name', commit.author);
    this.#text('date', input.relativeDates ? relativeTime(commit.timestamp, input.now) : shortDate(commit.timestamp));
    this.#text('hash', commit.shortHash);
  }

  /** The empty cells of the columns shown; the parts are filled in by `update`. */
  #build(columns: readonly ColumnId[], showAvatars: boolean, shape: string): void {
    let html = '';
    for (const column of columns) {
      if (column === 'graph') html += '<div class="cell graph" data-part="graph"></div>';
      else if (column === 'description') html += `<div class="cell description"><span class="mark" data-part="mark">${MARK_ICONS}</span><span class="badges" data-part="badges"></span><span class="subject" data-part="subject"></span></div>`;
      else if (column === 'author') html += `<div class="cell author">${showAvatars ? `<span class="avatar" data-part="avatar" style="${avatarBoxStyle(20)}"></span>` : ''}<span class="name" data-part="name"></span></div>`;
      else if (column === 'date') html += '<div class="cell date" data-part="date"></div>';
      else html += '<div class="cell hash mono" data-part="hash"></div>';
    }
    this.#row.innerHTML = html;
    this.#cells = new Map([...this.#row.children].map((cell, i) => [columns[i], cell as HTMLElement]));
    this.#parts = new Map([...this.#row.querySelectorAll<HTMLElement>('[data-part]')].map((part) => [part.dataset.part as Part, part]));
    for (const part of this.#parts.values()) part.removeAttribute('data-part');
    this.#written.clear();
    this.#graph = null;
    this.#shape = shape;
  }

  /** Whether `value` differs from what was last written under `key`; it is noted as written. */
  #changed(key: string, value: string | number): boolean {
    if (this.#written.get(key) === value) return false;
    this.#written.set(key, value);
    return true;
  }

  #text(part: Part, text: string): void {
    const element = this.#parts.get(part);
    if (!element || !this.#changed(TEXT_KEYS[part], text)) return;
    const node = element.firstChild;
    if (node?.nodeType === Node.TEXT_NODE && node === element.lastChild) node.nodeValue = text;
    else element.textContent = text;
  }

  #attribute(part: Part, name: 'class' | 'title', value: string | null): void {
    const element = this.#parts.get(part);
    if (!element || !this.#changed(ATTRIBUTE_KEYS[name][part], value ?? '\u0000')) return;
    if (value === null) element.removeAttribute(name);
    else element.setAttribute(name, value);
  }
}

/** The description cell's width: what the other columns leave of the list. */
function descriptionWidth({ layout, listWidth }: CommitRowInput): number {
  return layout.columns.reduce((rest, column) => (column === 'description' ? rest : rest - layout.widths[column]), listWidth);
}

interface DrawnGraph {
  row: GraphRow;
  maxLanes: number;
  rowHeight: number;
  isHead: boolean;
}

function sameGraph(a: DrawnGraph | null, b: DrawnGraph | null): boolean {
  return a === b || (a !== null && b !== null && a.row === b.row && a.maxLanes === b.maxLanes && a.rowHeight === b.rowHeight && a.isHead === b.isHead);
}

/**
 * The three sync icons, each in a holder that the mark's class shows: a row
 * handed a commit in another state changes a class instead of parsing an icon.
 */
const MARK_ICONS = (Object.keys(SYNC_MARK) as SyncState[]).map((sync) => `<span class="sync-${sync}">${iconSvg(SYNC_MARK[sync].icon, 13)}</span>`).join('');

/**
 * The ref badges, at most `layout.maxBadges` and then a "+n" chip titled with
 * the rest, and the width they surely stay within, gaps included. A badge that
 * stands for a branch can be dragged; it carries its place in `refBadges` of
 * the row as `data-badge`. A label is at most `layout.badgeWidth` wide, and
 * clips only when it may not fit that.
 */
function badgeViews(input: CommitRowInput): { views: BadgeView[]; width: number } {
  if (input.commit.refs.length === 0) return { views: [], width: 0 };
  const badges = refBadges(input.commit.refs, input.branches);
  const { maxBadges, badgeWidth } = input.layout;
  const widths = input.textWidths?.badge;
  const views: BadgeView[] = [];
  let width = 0;
  badges.slice(0, maxBadges).forEach((badge, i) => {
    const branch = badgeBranch(badge, input.branches);
    const target = badge.kind === 'head' || badge.kind === 'local' ? badge.label : null;
    let classes = `badge ${badge.kind}`;
    if (target !== null && target === input.dropTarget) classes += ' dropping';
    if (branch) classes += ' draggable';
    const attributes: BadgeView['attributes'] = [
      ['class', classes],
      ['style', `--label-max: ${badgeWidth}px`],
      ['title', branch ? `${badge.label}: drag onto another branch to merge` : badge.label],
      ['data-badge', String(i)],
      ['data-testid', 'ref-badge'],
      ['role', 'presentation'],
    ];
    if (target !== null) attributes.push(['data-drop-branch', target]);
    const chrome = BADGE_CHROME + (badge.synced ? BADGE_SYNCED : 0);
    const label = widthAtMost(badge.label, widths);
    views.push({ frame: badgeFrame(BADGE_ICONS[badge.kind], badge.synced), attributes, label: badge.label, labelClass: label <= badgeWidth ? LABEL_CLASS : `${LABEL_CLASS} clip` });
    width += chrome + Math.min(label, badgeWidth) + BADGE_GAP;
  });
  const hidden = badges.slice(maxBadges);
  if (hidden.length > 0) {
    const count = `+${hidden.length}`;
    views.push({ frame: '', attributes: [['class', 'badge more'], ['title', hidden.map((b) => b.label).join('\n')]], label: count, labelClass: '' });
    width += BADGE_PADDING + widthAtMost(count, widths) + BADGE_GAP;
  }
  return { views, width };
}

/** A badge's icon, its label's place and the synced cloud, as markup. */
function badgeFrame(icon: IconName, synced: boolean): string {
  return `${iconSvg(icon, 11)}<span class="${LABEL_CLASS}"></span>${synced ? `<span class="synced">${iconSvg('cloud', 10)}</span>` : ''}`;
}
