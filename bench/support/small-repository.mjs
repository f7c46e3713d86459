// The small repository the start-up benchmarks open: 200 commits made with Git in one stream.
import { execFileSync } from 'node:child_process';

export const COMMITS = 200;

/**
 * A repository of 200 commits in one fast-import stream: 190 on main over twenty files, a
 * branch of ten more, a tag, and one file changed in the working tree.
 */
export function makeSmallRepository(folder) {
  const git = (...args) => execFileSync('git', args, { cwd: folder, encoding: 'utf8', env: { ...process.env, GIT_CONFIG_NOSYSTEM: '1' } });
  execFileSync('git', ['init', '-q', '-b', 'main', folder]);
  const onMain = COMMITS - 10;
  let stream = '';
  const commit = (ref, mark, parent) => {
    const message = `Change ${mark}: adjust file ${mark % 20}`;
    const content = `revision ${mark}\n`.repeat(1 + (mark % 7));
    stream += `commit ${ref}\nmark :${mark}\n`;
    stream += `author Bench Author ${mark % 5} <author${mark % 5}@example.com> ${1_700_000_000 + mark * 3600} +0000\n`;
    stream += `committer Bench Author ${mark % 5} <author${mark % 5}@example.com> ${1_700_000_000 + mark * 3600} +0000\n`;
    stream += `data ${Buffer.byteLength(message)}\n${message}\n`;
    if (parent) stream += `from :${parent}\n`;
    stream += `M 100644 inline src/file${String(mark % 20).padStart(2, '0')}.txt\ndata ${Buffer.byteLength(content)}\n${content}\n`;
  };
  for (let mark = 1; mark <= onMain; mark++) commit('refs/heads/main', mark, mark > 1 ? mark - 1 : 0);
  for (let mark = onMain + 1; mark <= COMMITS; mark++) commit('refs/heads/feature', mark, mark === onMain + 1 ? onMain - 20 : mark - 1);
  stream += `reset refs/tags/v1.0\nfrom :100\n\n`;
  execFileSync('git', ['fast-import', '--quiet'], { cwd: folder, input: stream });
  git('checkout', '-q', '-f', 'main');
  execFileSync('sh', ['-c', 'printf "edited\\n" >> src/file03.txt'], { cwd: folder });
  const count = Number(git('rev-list', '--all', '--count').trim());
  if (count !== COMMITS) throw new Error(`The repository has ${count} commits, not ${COMMITS}`);
}
