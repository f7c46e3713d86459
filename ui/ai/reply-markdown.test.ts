import { describe, expect, it } from 'vitest';
import { inlineMarkup, renderReply } from './reply-markdown';

describe('reply markup', () => {
  it.each([
    ['a script tag stays text', '<script>alert(1)</script>', '<p>&lt;script&gt;alert(1)&lt;/script&gt;</p>'],
    ['a paragraph keeps its line breaks', 'one\ntwo\n\nthree', '<p>one<br>two</p><p>three</p>'],
    ['headings of every level look alike', '# A\n#### B', '<h4>A</h4><h4>B</h4>'],
    ['five hashes are text', '##### no', '<p>##### no</p>'],
    [
      'bullets, a continuation and a switch to numbers',
      '- a\n  more\n* b\n1. c\n2) d',
      '<ul><li>a more</li><li>b</li></ul><ol><li>c</li><li>d</li></ol>',
    ],
    ['a numbered list starting later', '3. c', '<ol start="3"><li>c</li></ol>'],
    ['a blank line ends a list', '- a\n\ntext', '<ul><li>a</li></ul><p>text</p>'],
    [
      'a fenced block with its name and a copy button',
      'Run:\n```sh\ngit status && echo "<ok>"\n```\nDone.',
      '<p>Run:</p><div class="code-block"><div class="code-head"><span>sh</span><button type="button" class="copy">Copy</button></div>' +
        '<pre><code>git status &amp;&amp; echo &quot;&lt;ok&gt;&quot;</code></pre></div><p>Done.</p>',
    ],
    [
      'an unterminated fence takes the rest as code',
      '```\n# not a heading\n- not an item',
      '<div class="code-block"><div class="code-head"><span>code</span><button type="button" class="copy">Copy</button></div>' +
        '<pre><code># not a heading\n- not an item</code></pre></div>',
    ],
  ])('%s', (_name, reply, html) => {
    expect(renderReply(reply)).toBe(html);
  });

  it.each([
    ['code spans are not formatted inside', 'use `a **b** <c>`', 'use <code>a **b** &lt;c&gt;</code>'],
    ['bold and italic', '**bold** and *it* but not 2*3*4 or **x*', '<strong>bold</strong> and <em>it</em> but not 2*3*4 or **x*'],
    ['snake_case and a*b stay', 'a*b* c', 'a*b* c'],
    [
      'a link shows its target as a tooltip and goes nowhere',
      '[docs](https://x.test/?a=1&b="2") **now**',
      '<span class="link" title="https://x.test/?a=1&amp;b=&quot;2&quot;">docs</span> <strong>now</strong>',
    ],
    ['an attribute cannot be broken out of', '[x](a"onmouseover="alert(1))', '<span class="link" title="a&quot;onmouseover=&quot;alert(1">x</span>)'],
  ])('%s', (_name, text, html) => {
    expect(inlineMarkup(text)).toBe(html);
  });

  it('reads CRLF replies', () => {
    expect(renderReply('a\r\nb')).toBe('<p>a<br>b</p>');
  });
});
