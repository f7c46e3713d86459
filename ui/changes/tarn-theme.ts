import type { ThemeRegistration } from 'shiki/core';

/** Colours are style variables, so the page's style sheet decides them and they follow the accent. */
const code = (name: string) => `var(--code-${name})`;

function rule(scope: string[], foreground: string | null, fontStyle?: string) {
  return { scope, settings: { ...(foreground ? { foreground } : {}), ...(fontStyle ? { fontStyle } : {}) } };
}

export const TARN_THEME: ThemeRegistration = {
  name: 'tarn',
  type: 'dark',
  fg: code('fg'),
  bg: 'transparent',
  colors: { 'editor.foreground': code('fg'), 'editor.background': 'transparent' },
  settings: [
    { settings: { foreground: code('fg'), background: 'transparent' } },
    rule(['comment', 'punctuation.definition.comment', 'string.comment'], code('comment'), 'italic'),
    rule(
      [
        'keyword',
        'storage',
        'storage.type',
        'storage.modifier',
        'keyword.control',
        'keyword.operator.new',
        'keyword.operator.expression',
        'keyword.operator.logical.python',
        'variable.language',
        'support.type.primitive',
      ],
      code('keyword'),
    ),
    rule(
      ['string', 'string.quoted', 'string.template', 'markup.inline.raw', 'markup.raw', 'constant.other.symbol'],
      code('string'),
    ),
    rule(['string.regexp', 'constant.character.escape', 'constant.other.character-class.regexp'], code('regex')),
    rule(
      [
        'constant.numeric',
        'constant.language',
        'constant.character',
        'support.constant',
        'constant.other.color',
        'variable.other.constant',
        'variable.other.enummember',
      ],
      code('number'),
    ),
    rule(
      [
        'entity.name.function',
        'support.function',
        'meta.function-call.generic',
        'variable.function',
        'entity.name.method',
        'support.function.builtin',
      ],
      code('function'),
    ),
    rule(
      [
        'entity.name.type',
        'entity.name.class',
        'entity.name.namespace',
        'entity.name.module',
        'support.type',
        'support.class',
        'entity.other.inherited-class',
        'storage.type.rust',
        'entity.name.type.rust',
        'storage.type.java',
        'entity.name.lifetime',
      ],
      code('type'),
    ),
    rule(['variable.parameter', 'meta.parameter', 'entity.name.variable.parameter'], code('parameter')),
    rule(
      [
        'support.type.property-name',
        'meta.object-literal.key',
        'variable.other.property',
        'variable.other.object.property',
        'entity.name.tag.yaml',
        'support.type.property-name.json',
        'support.type.property-name.toml',
        'entity.name.tag.toml',
        'keyword.other.definition.ini',
        'support.type.property-name.css',
        'meta.property-name',
      ],
      code('property'),
    ),
    rule(
      [
        'entity.name.tag',
        'meta.tag.sgml',
        'punctuation.definition.tag',
        'entity.name.tag.css',
        'entity.other.attribute-name.class.css',
        'entity.other.attribute-name.id.css',
      ],
      code('tag'),
    ),
    rule(
      [
        'entity.other.attribute-name',
        'entity.other.attribute-name.html',
        'meta.attribute',
        'meta.decorator',
        'entity.name.function.decorator',
        'punctuation.decorator',
        'meta.annotation',
        'storage.type.annotation',
      ],
      code('attribute'),
    ),
    rule(
      ['punctuation', 'meta.brace', 'keyword.operator', 'punctuation.separator', 'punctuation.terminator', 'meta.delimiter'],
      code('punctuation'),
    ),
    rule(['markup.heading', 'entity.name.section', 'markup.heading entity.name'], code('heading'), 'bold'),
    rule(['markup.bold'], null, 'bold'),
    rule(['markup.italic'], null, 'italic'),
    rule(['markup.underline.link', 'string.other.link', 'markup.link'], code('link')),
    rule(['markup.list punctuation.definition.list.begin', 'beginning.punctuation.definition.list'], code('keyword')),
    rule(['markup.quote'], code('comment'), 'italic'),
    rule(['markup.inserted'], code('added')),
    rule(['markup.deleted', 'invalid'], code('deleted')),
  ],
};
