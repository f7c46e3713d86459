/**
 * The diff of a file of `lineCount` lines of code rewritten whole: every line
 * deleted, then every line added back with a word changed, as a commit that
 * reformats or renames through a generated file does.
 */
export function rewriteDiff(lineCount: number, path = 'src/generated.ts'): string {
  const line = (n: number, name: string) => `  export const ${name}${n} = lookup(table, ${n}, '${name}-${n % 97}');`;
  const out = [`diff --git a/${path} b/${path}`, `--- a/${path}`, `+++ b/${path}`, `@@ -1,${lineCount} +1,${lineCount} @@`];
  for (let n = 1; n <= lineCount; n++) out.push(`-${line(n, 'entry')}`);
  for (let n = 1; n <= lineCount; n++) out.push(`+${line(n, 'record')}`);
  // Joined with the last line feed in one go: a flat text, as a diff read from the core is.
  out.push('');
  return out.join('\n');
}
