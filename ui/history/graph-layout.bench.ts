import { bench, describe } from 'vitest';
import { printRatioAfter, timed } from '../bench/ratio';
import { layoutGraph } from './graph-layout';
import { sampleHistory } from './sample-history';

// Laying out a full log must cost no more than reading that log's JSON.
const LOG_TEXT = JSON.stringify(sampleHistory(2000, 11));
const commits = JSON.parse(LOG_TEXT) as ReturnType<typeof sampleHistory>;

const layout = timed(() => layoutGraph(commits));
const parse = timed(() => JSON.parse(LOG_TEXT));
const OPTIONS = { time: 1500, warmupTime: 300 };

describe('commit graph over a 2000-commit branchy log', () => {
  bench('layoutGraph', layout.run, OPTIONS);
  bench('JSON.parse of the same log (baseline)', parse.run, {
    ...OPTIONS,
    ...printRatioAfter('layoutGraph / JSON.parse of the log', layout, parse, 1.0),
  });
});
