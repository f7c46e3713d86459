import type { TabGroup } from './app-state.svelte';
import { lastSegment } from './platform';

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/** How long ago a repository was opened, as the recents list shows it. */
export function relativeAge(openedAt: number, now: number): string {
  const age = Math.max(0, now - openedAt);
  if (age < MINUTE) return 'just now';
  if (age < HOUR) return `${Math.round(age / MINUTE)}m ago`;
  if (age < DAY) return `${Math.round(age / HOUR)}h ago`;
  return `${Math.round(age / DAY)}d ago`;
}

export function groupSummary(group: TabGroup): string {
  return group.paths.length === 0
    ? 'No repositories yet. Click to pick some'
    : group.paths.map((p) => lastSegment(p)).join(' · ');
}

/** "{n} open" when some of the group's tabs are open, else its repository count. */
export function groupCount(group: TabGroup, openTabs: number): string {
  if (openTabs > 0) return `${openTabs} open`;
  const n = group.paths.length;
  return `${n} repo${n === 1 ? '' : 's'}`;
}
