/**
 * Made-up histories for the graph's tests, benchmark and development page. The
 * records have the shape the log command returns, so they can stand in for it.
 */

import type { CommitInfo } from '../shell/records';

export type SampleCommit = CommitInfo;

/** Small seeded generator (mulberry32), so a seed always gives the same history. */
export function seededRandom(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function fakeHash(random: () => number): string {
  let out = '';
  for (let i = 0; i < 40; i++) out += Math.floor(random() * 16).toString(16);
  return out;
}

const PEOPLE = [
  ['Ada Brook', 'ada@example.com'],
  ['Ilse Marr', 'ilse@example.com'],
  ['Tomas Reed', 'tomas@example.com'],
  ['Noor Haddad', 'noor@example.com'],
];
const VERBS = ['Fix', 'Add', 'Tidy', 'Speed up', 'Document', 'Rename', 'Test'];
const THINGS = ['the lane table', 'hunk parsing', 'the sign-in flow', 'tab restore', 'the palette', 'stash listing'];

/**
 * A history shaped like a team's: a main line, feature branches that fork from
 * recent commits, gain a few commits and are merged back (or left open), and a
 * long-lived release branch. Returned newest first, as the log lists it.
 */
export function sampleHistory(count: number, seed = 1): SampleCommit[] {
  const random = seededRandom(seed);
  const pick = <T>(list: readonly T[]): T => list[Math.floor(random() * list.length)];
  const oldestFirst: SampleCommit[] = [];
  const tips = new Map<string, string>();
  let featureNumber = 0;
  let time = 1_700_000_000;

  const commit = (parents: string[], subject: string): string => {
    const hash = fakeHash(random);
    const [author, email] = pick(PEOPLE);
    time += 600 + Math.floor(random() * 7200);
    oldestFirst.push({ hash, shortHash: hash.slice(0, 7), parents, author, email, timestamp: time, subject, refs: [] });
    return hash;
  };

  tips.set('main', commit([], 'Initial commit'));
  while (oldestFirst.length < count) {
    const roll = random();
    const branches = [...tips.keys()];
    const features = branches.filter((b) => b !== 'main' && b !== 'release');
    if (roll < 0.12 && features.length < 7) {
      // Fork a feature from one of the last few commits of main.
      const name = `feature/${++featureNumber}`;
      tips.set(name, commit([tips.get('main')!], `Start ${name}`));
    } else if (roll < 0.22 && features.length > 0) {
      const name = pick(features);
      tips.set('main', commit([tips.get('main')!, tips.get(name)!], `Merge branch '${name}'`));
      tips.delete(name);
    } else if (roll < 0.25 && !tips.has('release')) {
      tips.set('release', commit([tips.get('main')!], 'Cut the release branch'));
    } else if (roll < 0.28 && tips.has('release')) {
      tips.set('main', commit([tips.get('main')!, tips.get('release')!], "Merge branch 'release'"));
    } else {
      const name = pick(branches);
      tips.set(name, commit([tips.get(name)!], `${pick(VERBS)} ${pick(THINGS)}`));
    }
  }

  const byHash = new Map(oldestFirst.map((c) => [c.hash, c]));
  for (const [name, hash] of tips) {
    const c = byHash.get(hash)!;
    c.refs.push(name === 'main' ? 'HEAD -> main' : name);
    if (name === 'main' || name === 'release') c.refs.push(`origin/${name}`);
  }
  oldestFirst[Math.floor(oldestFirst.length / 3)].refs.push('tag: v0.1.0');
  return oldestFirst.slice(0, count).reverse();
}

/**
 * Any valid log order with no regard for realism: each commit takes zero to three
 * parents among the commits listed after it, and some parents are missing from the
 * list altogether (as beyond the load limit or in a shallow clone).
 */
export function randomHistory(count: number, random: () => number): { hash: string; parents: string[] }[] {
  const hashes = Array.from({ length: count }, (_, i) => `c${i}`);
  return hashes.map((hash, i) => {
    const parentCount = i === count - 1 ? Math.floor(random() * 2) : [0, 1, 1, 1, 1, 2, 2, 3][Math.floor(random() * 8)];
    const parents = new Set<string>();
    for (let p = 0; p < parentCount; p++) {
      if (random() < 0.08 || i === count - 1) parents.add(`missing${i}-${p}`);
      else parents.add(hashes[i + 1 + Math.floor(random() * Math.min(12, count - i - 1))]);
    }
    return { hash, parents: [...parents] };
  });
}
