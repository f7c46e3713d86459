import { describe, expect, it } from 'vitest';
import { drawRow, graphColumnWidth, segmentPath, throughStripes } from './graph-drawing';
import { isHeadCommit, LANE_COLORS, layoutGraph, type GraphCommit, type GraphLayout } from './graph-layout';
import { randomHistory, sampleHistory, seededRandom } from './sample-history';

const [C1, C2, C3, C4] = LANE_COLORS;

function log(spec: string): GraphCommit[] {
  // "a:b,c d:e e" → a has parents b and c, d has e, e is a root.
  return spec.split(' ').map((entry) => {
    const [hash, parents = ''] = entry.split(':');
    return { hash, parents: parents ? parents.split(',') : [] };
  });
}

const seg = (fromLane: number, fromY: number, toLane: number, toY: number, color: string) => ({
  fromLane,
  toLane,
  fromY,
  toY,
  color,
});

describe('layoutGraph', () => {
  it('gives no rows and one lane for an empty log', () => {
    expect(layoutGraph([])).toEqual({ rows: [], maxLanes: 1 });
  });

  it('keeps a linear history in lane 0 with the first colour', () => {
    const { rows, maxLanes } = layoutGraph(log('c:b b:a a'));
    expect(maxLanes).toBe(1);
    expect(rows.map((r) => [r.lane, r.color, r.isMerge])).toEqual([
      [0, C1, false],
      [0, C1, false],
      [0, C1, false],
    ]);
    expect(rows[0].segments).toEqual([seg(0, 0.5, 0, 1, C1)]);
    expect(rows[1].segments).toEqual([seg(0, 0, 0, 0.5, C1), seg(0, 0.5, 0, 1, C1)]);
    expect(rows[2].segments).toEqual([seg(0, 0, 0, 0.5, C1)]);
  });

  it('puts the second parent of a newest merge in lane 1 with the second colour', () => {
    const { rows, maxLanes } = layoutGraph(log('m:a,b b:a a'));
    expect(rows[0]).toEqual({
      lane: 0,
      color: C1,
      isMerge: true,
      segments: [seg(0, 0.5, 0, 1, C1), seg(0, 0.5, 1, 1, C2)],
    });
    expect(maxLanes).toBe(2);
    // b curves back into lane 0, where a is already awaited.
    expect(rows[1]).toMatchObject({ lane: 1, color: C2 });
    expect(rows[1].segments).toEqual([seg(0, 0, 0, 0.5, C1), seg(1, 0, 1, 0.5, C2), seg(0, 0.5, 0, 1, C1), seg(1, 0.5, 0, 1, C1)]);
  });

  it('curves a second tip with the same parent into lane 0 within its own row', () => {
    const { rows } = layoutGraph(log('x:p y:p p'));
    expect(rows[1]).toEqual({
      lane: 1,
      color: C2,
      isMerge: false,
      segments: [seg(0, 0, 0, 0.5, C1), seg(0, 0.5, 0, 1, C1), seg(1, 0.5, 0, 1, C1)],
    });
    // Lane 1 is free again from the next row on.
    expect(rows[2].segments).toEqual([seg(0, 0, 0, 0.5, C1)]);
  });

  it('gives a new line of descent in a freed lane the next colour', () => {
    // x and y share p, freeing lane 1 after y; z starts a new line there.
    const { rows } = layoutGraph(log('x:p y:p p:q z:q q'));
    expect(rows[1]).toMatchObject({ lane: 1, color: C2 });
    expect(rows[3]).toMatchObject({ lane: 1, color: C3 });
  });

  it('never lets a merge parent take the lane its child freed in the same row', () => {
    // m's first parent is awaited in lane 0, so m's own lane 1 empties; its second
    // parent must go to lane 2 rather than back into lane 1.
    const { rows } = layoutGraph(log('x:a m:a,b a b'));
    expect(rows[1].lane).toBe(1);
    expect(rows[1].segments.slice(-2)).toEqual([seg(1, 0.5, 0, 1, C1), seg(1, 0.5, 2, 1, C3)]);
  });

  it('lays out more than twelve lanes but draws only the first twelve', () => {
    const tips = Array.from({ length: 15 }, (_, i) => `t${i}:r${i}`);
    const roots = Array.from({ length: 15 }, (_, i) => `r${i}`);
    const { rows, maxLanes } = layoutGraph(log([...tips, ...roots].join(' ')));
    expect(maxLanes).toBe(15);
    expect(graphColumnWidth(maxLanes)).toBe(204);
    expect(rows[14].lane).toBe(14);
    expect(rows[14].color).toBe(LANE_COLORS[14 % 8]);
    const drawing = drawRow(rows[14], 36, false);
    expect(drawing.node).toBeNull();
    // Fourteen lines pass this row; the twelve drawn ones run straight through it.
    expect(drawing.through.map((line) => line.x)).toEqual(Array.from({ length: 12 }, (_, i) => 14 + 16 * i));
    expect(drawing.strokes).toHaveLength(0);
    expect(drawRow(rows[11], 36, false).node).not.toBeNull();
  });

  it('keeps lanes waiting to the bottom for parents that are not loaded', () => {
    const { rows } = layoutGraph(log('b:gone a'));
    expect(rows[1].segments).toContainEqual(seg(0, 0.5, 0, 1, C1));
    expect(rows[1].lane).toBe(1);
  });
});

/**
 * Follows every parent edge down the rows and checks that its pieces are there:
 * the piece leaving the child's node, both halves in every row passed, and the
 * piece arriving at the parent's node. Also checks that a lane carries only one
 * line at a time, that no node sits on a line passing by, and that no piece is
 * drawn that belongs to no edge.
 */
function checkEdges(commits: GraphCommit[], layout: GraphLayout): void {
  const { rows } = layout;
  const indexOf = new Map(commits.map((c, i) => [c.hash, i]));
  const key = (r: number, s: { fromLane: number; toLane: number; fromY: number; toY: number }) =>
    `${r}:${s.fromLane},${s.fromY}>${s.toLane},${s.toY}`;
  const drawn = new Set<string>();
  rows.forEach((row, r) => row.segments.forEach((s) => drawn.add(key(r, s))));
  const used = new Set<string>();
  const carried = new Map<string, string>();
  const expectPiece = (r: number, fromLane: number, fromY: number, toLane: number, toY: number, what: string) => {
    const k = key(r, { fromLane, toLane, fromY, toY });
    if (!drawn.has(k)) throw new Error(`missing ${k} for ${what}`);
    used.add(k);
  };
  const carry = (r: number, lane: number, parent: string) => {
    const k = `${r}:${lane}`;
    const other = carried.get(k);
    if (other !== undefined && other !== parent) throw new Error(`lane ${lane} carries ${other} and ${parent} below row ${r}`);
    carried.set(k, parent);
  };

  commits.forEach((commit, r) => {
    const row = rows[r];
    expect(layout.maxLanes).toBeGreaterThan(row.lane);
    const parentPieces = row.segments.slice(row.segments.length - commit.parents.length);
    commit.parents.forEach((parent, p) => {
      const what = `${commit.hash}→${parent}`;
      const t = parentPieces[p].toLane;
      expectPiece(r, row.lane, 0.5, t, 1, what);
      carry(r, t, parent);
      const end = indexOf.get(parent) ?? rows.length;
      for (let q = r + 1; q < end; q++) {
        if (rows[q].lane === t) throw new Error(`row ${q} sits on the line ${what}`);
        expectPiece(q, t, 0, t, 0.5, what);
        expectPiece(q, t, 0.5, t, 1, what);
        carry(q, t, parent);
      }
      if (end < rows.length) expectPiece(end, t, 0, rows[end].lane, 0.5, what);
    });
  });
  const stray = [...drawn].filter((k) => !used.has(k));
  expect(stray).toEqual([]);
}

describe('layoutGraph on random histories', () => {
  it('draws every parent edge and never shares a lane between two lines', () => {
    for (let seed = 1; seed <= 300; seed++) {
      const random = seededRandom(seed);
      const commits = randomHistory(5 + Math.floor(random() * 60), random);
      try {
        checkEdges(commits, layoutGraph(commits));
      } catch (error) {
        throw new Error(`seed ${seed}: ${(error as Error).message}`);
      }
    }
  });

  it('holds for team-shaped histories too', () => {
    for (const seed of [1, 2, 3]) {
      const commits = sampleHistory(400, seed);
      checkEdges(commits, layoutGraph(commits));
    }
  });
});

describe('drawing a row', () => {
  it('draws a straight piece within a lane and an S-bend between lanes', () => {
    expect(segmentPath(seg(1, 0, 1, 0.5, C1) as never, 36)).toBe('M30 0V18');
    expect(segmentPath(seg(0, 0.5, 2, 1, C1) as never, 36)).toBe('M14 18C14 27 46 27 46 36');
  });

  it('draws the lines straight through a row as stripes, and the rest as paths', () => {
    // c's line to a passes b's row in lane 0; b starts in lane 1 and bends into that line.
    const { rows } = layoutGraph(log('c:a b:a a'));
    const drawing = drawRow(rows[1], 36, false);
    expect(drawing.through).toEqual([{ x: 14, color: C1 }]);
    expect(drawing.strokes).toEqual([{ d: 'M30 18C30 27 14 27 14 36', color: C1 }]);
    expect(throughStripes(drawing.through)).toBe(
      `background-image: linear-gradient(in srgb 90deg, transparent 13px, ${C1} 13px 15px, transparent 15px); background-size: 15px 100%; background-repeat: no-repeat`,
    );
    expect(throughStripes([])).toBeNull();
  });

  it('marks HEAD with a halo and a larger disc, but keeps the ring on a merge', () => {
    const plain = layoutGraph(log('a:b b')).rows[0];
    const merge = layoutGraph(log('m:a,b a b')).rows[0];
    expect(drawRow(plain, 30, true)).toMatchObject({
      halo: { x: 14, y: 15, r: 9.5, color: plain.color },
      node: { kind: 'disc', r: 6 },
    });
    expect(drawRow(plain, 30, false)).toMatchObject({ halo: null, node: { kind: 'disc', r: 5 } });
    expect(drawRow(merge, 36, true)).toMatchObject({ halo: { r: 9.5 }, node: { kind: 'ring', r: 4, y: 18 } });
  });

  it('reads HEAD only from an exact HEAD entry or an attached branch', () => {
    const cases: [string[], boolean][] = [
      [['HEAD -> main', 'tag: v1'], true],
      [['origin/main', 'HEAD'], true],
      [['HEADER'], false],
      [['HEADER -> x'], false],
      [['origin/HEAD'], false],
      [[], false],
    ];
    for (const [refs, expected] of cases) expect(isHeadCommit(refs), refs.join(', ')).toBe(expected);
  });
});
