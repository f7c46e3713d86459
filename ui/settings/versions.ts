interface ParsedVersion {
  numbers: number[];
  label: string | null;
}

function parseVersion(text: string): ParsedVersion {
  const bare = text.startsWith('v') ? text.slice(1) : text;
  const dash = bare.indexOf('-');
  const numberPart = dash < 0 ? bare : bare.slice(0, dash);
  // Only the piece up to a second "-" labels the pre-release; what follows it is build noise.
  const label = dash < 0 ? null : bare.slice(dash + 1).split('-')[0];
  const numbers = numberPart.split('.').map((piece) => {
    const n = /^\d+$/.test(piece) ? Number.parseInt(piece, 10) : 0;
    return Number.isFinite(n) ? n : 0;
  });
  return { numbers, label };
}

/** Negative when `a` is older than `b`, positive when newer, 0 when the same release. */
export function compareVersions(a: string, b: string): number {
  const x = parseVersion(a);
  const y = parseVersion(b);
  const length = Math.max(x.numbers.length, y.numbers.length);
  for (let i = 0; i < length; i++) {
    const diff = (x.numbers[i] ?? 0) - (y.numbers[i] ?? 0);
    if (diff !== 0) return Math.sign(diff);
  }
  if (x.label === y.label) return 0;
  if (x.label === null) return 1;
  if (y.label === null) return -1;
  return x.label < y.label ? -1 : 1;
}

/** Whether `candidate` is a newer release than `current`. */
export function isNewer(candidate: string, current: string): boolean {
  return compareVersions(candidate, current) > 0;
}
