import type { ColumnId, ListEntry } from '../shell/settings';

export interface ColumnLayout {
  /** Visible columns in setting order, after dropping what does not fit. */
  columns: ColumnId[];
  widths: Record<ColumnId, number>;
  /** Badges shown before the "+n" chip. */
  maxBadges: number;
  badgeWidth: number;
}

export const COLUMN_LABELS: Record<ColumnId, string> = {
  graph: '',
  description: 'Description',
  author: 'Author',
  date: 'Date',
  hash: 'Commit',
};

const DESCRIPTION_MIN = 280;
const GUTTER = 16;
const DROP_ORDER: ColumnId[] = ['hash', 'date', 'author'];

/** Column widths for a list `width` pixels wide; narrow lists drop hash, then date, then author. */
export function layoutColumns(
  width: number,
  setting: readonly ListEntry<ColumnId>[],
  graphWidth: number,
  detailsRight: boolean,
): ColumnLayout {
  const narrow = width < 1000 || detailsRight;
  const fixed: Record<ColumnId, number> = {
    graph: graphWidth,
    description: 0,
    author: narrow ? 150 : 190,
    date: narrow ? 104 : 130,
    hash: narrow ? 76 : 88,
  };
  let columns = setting.filter((c) => c.visible).map((c) => c.id);
  const others = () => columns.filter((c) => c !== 'description').reduce((sum, c) => sum + fixed[c], 0);
  for (const drop of DROP_ORDER) {
    if (width - GUTTER - others() >= DESCRIPTION_MIN) break;
    columns = columns.filter((c) => c !== drop);
  }
  const description = width - GUTTER - others();
  return {
    columns,
    widths: { ...fixed, description },
    maxBadges: description < 380 ? 1 : description < 560 ? 2 : description < 800 ? 3 : 4,
    badgeWidth: description < 480 ? 120 : 170,
  };
}
