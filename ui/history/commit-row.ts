import { escapeHtml } from '../shell/html';
import { iconSvg } from '../shell/icons';
import type { BranchInfo, CommitInfo } from '../shell/records';
import { badgeBranch, refBadges } from './badges';
import type { ColumnLayout } from './columns';
import { rowMarkup } from './graph-drawing';
import type { GraphRow } from './graph-layout';
import { avatarHtml, relativeTime, shortDate } from './people';
import type { SyncState } from './sync';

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
}

export const SYNC_MARK = {
  push: { icon: 'check', title: 'Committed locally, not pushed yet' },
  pull: { icon: 'cloudDown', title: 'On the remote, not pulled yet' },
  synced: { icon: 'checks', title: 'Pushed: already on the remote' },
} as const;

const BADGE_ICONS = { head: 'branch', local: 'branch', remote: 'cloud', tag: 'tag' } as const;

/** The subject's style: in full for the selection and HEAD, else by sync state, merges faded. */
export function subjectClass(commit: CommitInfo, sync: SyncState | undefined, selected: boolean, isHead: boolean): string {
  if (selected || isHead) return 'full';
  if (sync === 'push') return 'push';
  if (sync === 'pull') return 'pull';
  if (commit.parents.length > 1) return 'merge';
  return '';
}

/**
 * The cells of one history row as markup. A scroll rewrites a dozen rows at a
 * time; one string per row costs the page a single parse, where building the
 * same cells element by element cost more than drawing them. Every text from
 * the repository is escaped.
 */
export function commitRowHtml(input: CommitRowInput): string {
  const { layout } = input;
  let html = '';
  for (const column of layout.columns) {
    const width = `style="width: ${layout.widths[column]}px"`;
    if (column === 'graph') {
      const graph = input.graph ? rowMarkup(input.graph, input.maxLanes, input.rowHeight, input.isHead) : '';
      html += `<div class="cell graph" ${width}>${graph}</div>`;
    } else if (column === 'description') {
      html += `<div class="cell description">${markHtml(input.sync)}${badgesHtml(input)}<span class="subject ${subjectClass(input.commit, input.sync, input.selected, input.isHead)}">${escapeHtml(input.commit.subject)}</span></div>`;
    } else if (column === 'author') {
      const { author, email } = input.commit;
      const avatar = input.showAvatars ? avatarHtml(author, email, 20) : '';
      html += `<div class="cell author" ${width}>${avatar}<span class="name">${escapeHtml(author)}</span></div>`;
    } else if (column === 'date') {
      const { timestamp } = input.commit;
      html += `<div class="cell date" ${width}>${escapeHtml(input.relativeDates ? relativeTime(timestamp, input.now) : shortDate(timestamp))}</div>`;
    } else {
      html += `<div class="cell hash mono" ${width}>${escapeHtml(input.commit.shortHash)}</div>`;
    }
  }
  return html;
}

function markHtml(sync: SyncState | undefined): string {
  if (!sync) return '<span class="mark"></span>';
  return `<span class="mark ${sync}" title="${SYNC_MARK[sync].title}">${iconSvg(SYNC_MARK[sync].icon, 13)}</span>`;
}

/**
 * The ref badges, at most `layout.maxBadges` and then a "+n" chip titled with
 * the rest. A badge that stands for a branch can be dragged; it carries its
 * place in `refBadges` of the row as `data-badge`.
 */
function badgesHtml(input: CommitRowInput): string {
  if (input.commit.refs.length === 0) return '';
  const badges = refBadges(input.commit.refs, input.branches);
  const { maxBadges, badgeWidth } = input.layout;
  let html = '';
  badges.slice(0, maxBadges).forEach((badge, i) => {
    const branch = badgeBranch(badge, input.branches);
    const target = badge.kind === 'head' || badge.kind === 'local' ? badge.label : null;
    const label = escapeHtml(badge.label);
    let classes = `badge ${badge.kind}`;
    if (target !== null && target === input.dropTarget) classes += ' dropping';
    if (branch) classes += ' draggable';
    const title = branch ? `${label}: drag onto another branch to merge` : label;
    const drop = target === null ? '' : ` data-drop-branch="${label}"`;
    html += `<span class="${classes}" style="max-width: ${badgeWidth}px" title="${title}"${drop} data-badge="${i}" data-testid="ref-badge" role="presentation">`;
    html += `${iconSvg(BADGE_ICONS[badge.kind], 11)}<span class="text">${label}</span>`;
    if (badge.synced) html += `<span class="synced">${iconSvg('cloud', 10)}</span>`;
    html += '</span>';
  });
  const hidden = badges.slice(maxBadges);
  if (hidden.length > 0) html += `<span class="badge more" title="${escapeHtml(hidden.map((b) => b.label).join('\n'))}">+${hidden.length}</span>`;
  return html;
}
