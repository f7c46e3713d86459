import { LANE_COLORS, type GraphRow, type GraphSegment } from './graph-layout';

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

/** A line that runs straight through the whole row in one lane. */
export interface ThroughLine {
  x: number;
  color: string;
}

export interface RowDrawing {
  /** Lines straight through the row, left to right; drawn as stripes, not paths. */
  through: ThroughLine[];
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
 * The strokes merged into one path per colour, in order of first appearance:
 * one element per colour instead of one per piece keeps the rows light, and
 * draws the same pixels because the colours are opaque. (Lines straight through
 * a row are not strokes at all; see `throughStripes`.)
 */
export function strokesByColor(strokes: readonly GraphStroke[]): GraphStroke[] {
  const byColor = new Map<string, string>();
  for (const stroke of strokes) byColor.set(stroke.color, (byColor.get(stroke.color) ?? '') + stroke.d);
  return [...byColor].map(([color, d]) => ({ d, color }));
}

// The colour of each lane's straight top and bottom half in the row being drawn;
// kept between calls, as every row of a scroll is drawn anew.
const topColors: (string | undefined)[] = new Array(DRAWN_LANES);
const bottomColors: (string | undefined)[] = new Array(DRAWN_LANES);

/** Everything one row's graph cell draws, from its own record alone. */
export function drawRow(row: GraphRow, rowHeight: number, isHead: boolean): RowDrawing {
  // A lane with a straight top half and a straight bottom half of one colour
  // holds a line through the whole row.
  topColors.fill(undefined);
  bottomColors.fill(undefined);
  const { segments } = row;
  for (let i = 0; i < segments.length; i++) {
    const s = segments[i];
    if (s.fromLane !== s.toLane || s.fromLane >= DRAWN_LANES) continue;
    if (s.fromY === 0 && s.toY === 0.5) topColors[s.fromLane] = s.color;
    else if (s.fromY === 0.5 && s.toY === 1) bottomColors[s.fromLane] = s.color;
  }
  const isThrough = (lane: number) => topColors[lane] !== undefined && topColors[lane] === bottomColors[lane];
  const through: ThroughLine[] = [];
  for (let lane = 0; lane < DRAWN_LANES; lane++) if (isThrough(lane)) through.push({ x: laneX(lane), color: topColors[lane]! });

  const strokes: GraphStroke[] = [];
  for (let i = 0; i < segments.length; i++) {
    const segment = segments[i];
    if (segment.fromLane >= DRAWN_LANES || segment.toLane >= DRAWN_LANES) continue;
    if (segment.fromLane === segment.toLane && isThrough(segment.fromLane)) continue;
    strokes.push({ d: segmentPath(segment, rowHeight), color: segment.color });
  }
  if (row.lane >= DRAWN_LANES) return { through, strokes, halo: null, node: null };

  const x = laneX(row.lane);
  const y = rowHeight / 2;
  const halo = isHead ? { x, y, r: 9.5, color: row.color } : null;
  const node: GraphNode = row.isMerge
    ? { kind: 'ring', x, y, r: 4, color: row.color }
    : { kind: 'disc', x, y, r: isHead ? 6 : 5, color: row.color };
  return { through, strokes, halo, node };
}

// Backgrounds already written out, by the lines they draw; a few hundred at most.
const STRIPES_KEPT = 256;
const stripesByLines = new Map<string, string>();

/**
 * The lines straight through a row as the stripes of a background, given as
 * the svg's style declaration: a dozen of them pass every row of a busy
 * history, and a background is far lighter to lay out and paint than a path
 * each. A 2-pixel stripe centred on the lane covers the same pixels as the
 * 2-pixel stroke it stands for. Every edge is a hard stop, so no colour is
 * mixed: interpolating in sRGB draws the same and rasterizes faster than the
 * default for these colours.
 */
export function throughStripes(through: readonly ThroughLine[]): string | null {
  if (through.length === 0) return null;
  // Runs of rows pass the same lines: their backgrounds are one string.
  let key = '';
  for (const { x, color } of through) {
    const index = LANE_COLORS.indexOf(color);
    key += `${x}:${index < 0 ? color : index},`;
  }
  let stripes = stripesByLines.get(key);
  if (stripes === undefined) {
    const stops = through.map(({ x, color }) => `transparent ${x - 1}px, ${color} ${x - 1}px ${x + 1}px, transparent ${x + 1}px`);
    // The background ends with the last stripe: the gradient is worked out
    // for every pixel it covers, and the rest of the cell would be transparent.
    const end = through[through.length - 1].x + 1;
    stripes = `background-image: linear-gradient(in srgb 90deg, ${stops.join(', ')}); background-size: ${end}px 100%; background-repeat: no-repeat`;
    if (stripesByLines.size >= STRIPES_KEPT) stripesByLines.clear();
    stripesByLines.set(key, stripes);
  }
  return stripes;
}

/** One SVG element of a graph cell: its tag and attributes, in markup order. */
export interface SvgShape {
  tag: string;
  attributes: [name: string, value: string][];
}

/** A graph cell's `svg` element and what it draws, in drawing order. */
export interface GraphCellShape extends SvgShape {
  children: SvgShape[];
}

/**
 * The graph cell of one row, in the order drawn: the lines through the row
 * (the svg's background), the other strokes (one path per colour), the HEAD
 * halo, then the node. The list writes it into the elements
 * a row already has; `rowMarkup` gives the same cell as markup.
 */
export function graphCellShape(row: GraphRow, maxLanes: number, rowHeight: number, isHead: boolean): GraphCellShape {
  const drawing = drawRow(row, rowHeight, isHead);
  const width = String(graphColumnWidth(maxLanes));
  const height = String(rowHeight);
  const children: SvgShape[] = strokesByColor(drawing.strokes).map((stroke) => ({
    tag: 'path',
    attributes: [
      ['d', stroke.d],
      ['stroke', stroke.color],
    ],
  }));
  const circle = (kind: string, c: { x: number; y: number; r: number }, paint: 'fill' | 'stroke', color: string): SvgShape => ({
    tag: 'circle',
    attributes: [
      ['class', kind],
      ['cx', String(c.x)],
      ['cy', String(c.y)],
      ['r', String(c.r)],
      [paint, color],
    ],
  });
  const { halo, node } = drawing;
  if (halo) children.push(circle('halo', halo, 'fill', halo.color));
  if (node) children.push(circle(node.kind, node, node.kind === 'ring' ? 'stroke' : 'fill', node.color));
  const attributes: [string, string][] = [
    ['class', 'graph-cell'],
    ['width', width],
    ['height', height],
    ['viewBox', `0 0 ${width} ${height}`],
    ['aria-hidden', 'true'],
    ['data-lane', String(row.lane)],
  ];
  const stripes = throughStripes(drawing.through);
  if (stripes) attributes.push(['style', stripes]);
  return { tag: 'svg', attributes, children };
}

// The last cell drawn for each row record, with what it was drawn for: a list
// scrolled back and forth draws the same rows again and again, and a new log
// brings new records (the old ones go with it).
const drawnCells = new WeakMap<GraphRow, { maxLanes: number; rowHeight: number; isHead: boolean; shape: GraphCellShape }>();

/** `graphCellShape`, worked out once per row record as long as it is drawn the same way. */
export function rowCellShape(row: GraphRow, maxLanes: number, rowHeight: number, isHead: boolean): GraphCellShape {
  const drawn = drawnCells.get(row);
  if (drawn && drawn.maxLanes === maxLanes && drawn.rowHeight === rowHeight && drawn.isHead === isHead) return drawn.shape;
  const shape = graphCellShape(row, maxLanes, rowHeight, isHead);
  drawnCells.set(row, { maxLanes, rowHeight, isHead, shape });
  return shape;
}

/** The graph cell as SVG markup; it holds only numbers and the palette's colours. */
export function rowMarkup(row: GraphRow, maxLanes: number, rowHeight: number, isHead: boolean): string {
  const shape = graphCellShape(row, maxLanes, rowHeight, isHead);
  const open = (element: SvgShape) => `<${element.tag}${element.attributes.map(([name, value]) => ` ${name}="${value}"`).join('')}`;
  return `${open(shape)}>${shape.children.map((child) => `${open(child)}/>`).join('')}</svg>`;
}
