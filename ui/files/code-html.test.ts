import { describe, expect, it } from 'vitest';
import { tokensHtml } from './code-html';

describe('tokensHtml', () => {
  it('escapes the text and passes only theme colours and font styles into the markup', () => {
    const html = tokensHtml([
      [{ content: 'if (a < b && c > "d")', color: '#FF79C6' }, { content: ' x', color: 'red;background:url(x)', fontStyle: 3 }],
      [],
      [{ content: '<script>', color: 'var(--code-keyword)' }],
    ]);
    expect(html).toBe(
      '<span style="color:#FF79C6">if (a &lt; b &amp;&amp; c &gt; &quot;d&quot;)</span><span style="font-style:italic;font-weight:bold"> x</span>\n\n<span style="color:var(--code-keyword)">&lt;script&gt;</span>',
    );
  });
});
