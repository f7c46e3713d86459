/** What the layout reads of a commit: its hash and its parents, first parent first. */
export interface GraphCommit {
  hash: string;
  parents: readonly string[];
}

/** Vertical positions as fractions of the row height: top edge, node centre line, bottom edge. */
export type GraphY = 0 | 0.5 | 1;

export interface GraphSegment {
  fromLane: number;
  toLane: number;
  fromY: GraphY;
  toY: GraphY;
  color: string;
}

export interface GraphRow {
  lane: number;
  color: string;
  isMerge: boolean;
  segments: GraphSegment[];
}

export interface GraphLayout {
  rows: GraphRow[];
  maxLanes: number;
}

export const LANE_COLORS: readonly string[] = [
  'oklch(0.72 0.24 328)',
  'oklch(0.72 0.17 285)',
  'oklch(0.76 0.13 230)',
  'oklch(0.78 0.15 160)',
  'oklch(0.82 0.14 80)',
  'oklch(0.72 0.19 15)',
  'oklch(0.8 0.12 195)',
  'oklch(0.84 0.16 125)',
];

/**
 * Lays the commits (newest first) out in lanes, one row record per commit, in a
 * single pass. Each lane remembers the hash it is waiting for; a row's pieces are
 * derived from the lane table just before and just after the commit is placed.
 */
export function layoutGraph(commits: readonly GraphCommit[]): GraphLayout {
  const lanes: (string | null)[] = [];
  const colors: string[] = [];
  const colorIndexes: number[] = [];
  let colorCounter = 0;
  let maxLanes = 1;
  const rows: GraphRow[] = new Array(commits.length);

  // A busy history keeps hundreds of lanes open, and every open lane passes
  // every row by: one straight piece per lane, half and colour is shared by all
  // the rows that hold it instead of being a new object in each. Rows hold
  // segments as values and never change them.
  const straightPieces: GraphSegment[][] = [];
  const straight = (i: number, bottom: boolean): GraphSegment => {
    const ofLane = (straightPieces[i] ??= []);
    const key = colorIndexes[i] * 2 + (bottom ? 1 : 0);
    const color = colors[i];
    return (ofLane[key] ??= bottom
      ? { fromLane: i, toLane: i, fromY: 0.5, toY: 1, color }
      : { fromLane: i, toLane: i, fromY: 0, toY: 0.5, color });
  };

  const allocate = (hash: string, avoid: number): number => {
    let i = 0;
    while (i < lanes.length && (lanes[i] !== null || i === avoid)) i++;
    lanes[i] = hash;
    colorIndexes[i] = colorCounter % LANE_COLORS.length;
    colors[i] = LANE_COLORS[colorIndexes[i]];
    colorCounter++;
    return i;
  };

  for (let r = 0; r < commits.length; r++) {
    const { hash, parents } = commits[r];

    let lane = lanes.indexOf(hash);
    const startsLine = lane < 0;
    if (startsLine) lane = allocate(hash, -1);

    const before = lanes.slice();
    const color = colors[lane];
    const commitColorIndex = colorIndexes[lane];
    const segments: GraphSegment[] = [];

    // Top half: lines arriving from the row above.
    for (let i = 0; i < before.length; i++) {
      const waiting = before[i];
      if (waiting === null || (startsLine && i === lane)) continue;
      if (waiting === hash && i !== lane) {
        segments.push({ fromLane: i, toLane: lane, fromY: 0, toY: 0.5, color: colors[i] });
      } else {
        segments.push(straight(i, false));
      }
    }

    for (let i = 0; i < lanes.length; i++) if (lanes[i] === hash) lanes[i] = null;

    const targets: number[] = [];
    if (parents.length > 0) {
      const first = parents[0];
      const waitingLane = lanes.indexOf(first);
      if (waitingLane < 0) {
        lanes[lane] = first;
        colors[lane] = color;
        colorIndexes[lane] = commitColorIndex;
        targets.push(lane);
      } else {
        targets.push(waitingLane);
      }
      for (let p = 1; p < parents.length; p++) {
        const waiting = lanes.indexOf(parents[p]);
        targets.push(waiting < 0 ? allocate(parents[p], lane) : waiting);
      }
    }

    // Bottom half: lines that only pass this row by, then the lines to the parents.
    for (let i = 0; i < lanes.length; i++) {
      const now = lanes[i];
      if (now === null) continue;
      const was = i < before.length ? before[i] : null;
      if (was !== null && was !== hash && now === was) {
        segments.push(straight(i, true));
      }
    }
    for (const t of targets) {
      segments.push(t === lane ? straight(lane, true) : { fromLane: lane, toLane: t, fromY: 0.5, toY: 1, color: colors[t] });
    }

    while (lanes.length > 0 && lanes[lanes.length - 1] === null) {
      lanes.pop();
      colors.pop();
      colorIndexes.pop();
    }

    maxLanes = Math.max(maxLanes, before.length, lanes.length, lane + 1);
    rows[r] = { lane, color, isMerge: parents.length > 1, segments };
  }

  return { rows, maxLanes };
}

// The graph marks HEAD by the same rule the tab finds its HEAD commit with.
export { isHeadCommit } from '../shell/head-ref';
