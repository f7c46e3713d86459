import type { GraphRow, GraphSegment } from './graph-layout';

/** Lanes from this index on are laid out but never drawn. */
export const DRAWN_LANES = 12;
const LANE_SPACING = 16;
const FIRST_LANE_X = 14;

export const ROW_HEIGHT = { comfortable: 36, compact: 30 } as const;

export function laneX(lane: number): number {
  return FIRST_LANE_X + LANE_SPACING * lane;
}

/** Width in pixels of the graph column: room for at most twelve lanes. */
export function graphColumnWidth(maxLanes: number): number {
  return 28 + LANE_SPACING * (Math.min(Math.max(maxLanes, 1), DRAWN_LANES) - 1);
}

export interface GraphStroke {
  d: string;
  color: string;
}

export type GraphNode =
  | { kind: 'ring'; x: number; y: number; r: number; color: string }
  | { kind: 'disc'; x: number; y: number; r: number; color: string };

export interface RowDrawing {
  strokes: GraphStroke[];
  halo: { x: number; y: number; r: number; color: string } | null;
  node: GraphNode | null;
}

/**
 * SVG path of one segment: straight within a lane, otherwise an S-bend whose
 * control points sit halfway down, so it leaves and enters vertically.
 */
export function segmentPath(segment: GraphSegment, rowHeight: number): string {
  const x1 = laneX(segment.fromLane);
  const x2 = laneX(segment.toLane);
  const y1 = segment.fromY * rowHeight;
  const y2 = segment.toY * rowHeight;
  if (x1 === x2) return `M${x1} ${y1}V${y2}`;
  const ym = (y1 + y2) / 2;
  return `M${x1} ${y1}C${x1} ${ym} ${x2} ${ym} ${x2} ${y2}`;
}

/**
 * The strokes merged into one path per colour, in order of first appearance. A
 * busy history passes a dozen lines through every row; one element per colour
 * instead of one per piece keeps the rows light, and draws the same pixels
 * because the colours are opaque.
 */
export function strokesByColor(strokes: readonly GraphStroke[]): GraphStroke[] {
  const byColor = new Map<string, string>();
  for (const stroke of strokes) byColor.set(stroke.color, (byColor.get(stroke.color) ?? '') + stroke.d);
  return [...byColor].map(([color, d]) => ({ d, color }));
}

/** Everything one row's graph cell draws, from its own record alone. */
export function drawRow(row: GraphRow, rowHeight: number, isHead: boolean): RowDrawing {
  const strokes: GraphStroke[] = [];
  for (const segment of row.segments) {
    if (segment.fromLane >= DRAWN_LANES || segment.toLane >= DRAWN_LANES) continue;
    strokes.push({ d: segmentPath(segment, rowHeight), color: segment.color });
  }
  if (row.lane >= DRAWN_LANES) return { strokes, halo: null, node: null };

  const x = laneX(row.lane);
  const y = rowHeight / 2;
  const halo = isHead ? { x, y, r: 9.5, color: row.color } : null;
  const node: GraphNode = row.isMerge
    ? { kind: 'ring', x, y, r: 4, color: row.color }
    : { kind: 'disc', x, y, r: isHead ? 6 : 5, color: row.color };
  return { strokes, halo, node };
}

// Rows scroll in and out of view many times; each keeps its last markup.
const markupOf = new WeakMap<GraphRow, { maxLanes: number; rowHeight: number; isHead: boolean; markup: string }>();

/**
 * The graph cell of one row as SVG markup, in the order drawn: the strokes (one
 * path per colour), the HEAD halo, then the node. Built as one string, the cell
 * costs the list a single node to create per row instead of one per piece.
 */
export function rowMarkup(row: GraphRow, maxLanes: number, rowHeight: number, isHead: boolean): string {
  const kept = markupOf.get(row);
  if (kept && kept.maxLanes === maxLanes && kept.rowHeight === rowHeight && kept.isHead === isHead) return kept.markup;
  const markup = buildRowMarkup(row, maxLanes, rowHeight, isHead);
  markupOf.set(row, { maxLanes, rowHeight, isHead, markup });
  return markup;
}

function buildRowMarkup(row: GraphRow, maxLanes: number, rowHeight: number, isHead: boolean): string {
  const drawing = drawRow(row, rowHeight, isHead);
  const width = graphColumnWidth(maxLanes);
  let svg = `<svg class="graph-cell" width="${width}" height="${rowHeight}" viewBox="0 0 ${width} ${rowHeight}" aria-hidden="true" data-lane="${row.lane}">`;
  for (const stroke of strokesByColor(drawing.strokes)) svg += `<path d="${stroke.d}" stroke="${stroke.color}"/>`;
  const { halo, node } = drawing;
  if (halo) svg += `<circle class="halo" cx="${halo.x}" cy="${halo.y}" r="${halo.r}" fill="${halo.color}"/>`;
  if (node?.kind === 'ring') svg += `<circle class="ring" cx="${node.x}" cy="${node.y}" r="${node.r}" stroke="${node.color}"/>`;
  else if (node) svg += `<circle class="disc" cx="${node.x}" cy="${node.y}" r="${node.r}" fill="${node.color}"/>`;
  return `${svg}</svg>`;
}
