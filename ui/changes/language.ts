import { bundledLanguagesInfo } from 'shiki/langs';

export type GrammarInfo = (typeof bundledLanguagesInfo)[number];

/** Every grammar id and alias, mapped to its grammar, which is loaded only when first used. */
const GRAMMARS = new Map<string, GrammarInfo>();
for (const info of bundledLanguagesInfo) {
  GRAMMARS.set(info.id, info);
  for (const alias of info.aliases ?? []) GRAMMARS.set(alias, info);
}

const BY_NAME: Record<string, string> = {
  dockerfile: 'docker',
  makefile: 'make',
  'cmakelists.txt': 'cmake',
  '.env': 'dotenv',
  'cargo.lock': 'toml',
  gemfile: 'ruby',
  rakefile: 'ruby',
  jenkinsfile: 'groovy',
  '.bashrc': 'bash',
  '.zshrc': 'zsh',
  '.editorconfig': 'ini',
};

const BY_EXTENSION: Record<string, string | null> = {
  mjs: 'javascript',
  cjs: 'javascript',
  mts: 'typescript',
  cts: 'typescript',
  h: 'c',
  hpp: 'cpp',
  hh: 'cpp',
  cc: 'cpp',
  cs: 'csharp',
  kt: 'kotlin',
  kts: 'kotlin',
  rb: 'ruby',
  py: 'python',
  rs: 'rust',
  sh: 'bash',
  zsh: 'bash',
  ps1: 'powershell',
  psm1: 'powershell',
  bat: 'bat',
  cmd: 'bat',
  yml: 'yaml',
  md: 'markdown',
  mdx: 'mdx',
  htm: 'html',
  svg: 'xml',
  plist: 'xml',
  conf: 'ini',
  cfg: 'ini',
  gradle: 'groovy',
  tf: 'hcl',
  jsonc: 'jsonc',
  json5: 'json5',
  txt: null,
};

/** The grammar for a file, by its name, or null when it is shown as plain text. */
export function languageOf(path: string): string | null {
  const name = (path.split('/').pop() ?? '').toLowerCase();
  let language: string | null;
  if (Object.hasOwn(BY_NAME, name)) {
    language = BY_NAME[name];
  } else if (name.startsWith('.env')) {
    language = 'dotenv';
  } else {
    const dot = name.lastIndexOf('.');
    if (dot <= 0) return null;
    const extension = name.slice(dot + 1);
    language = Object.hasOwn(BY_EXTENSION, extension) ? BY_EXTENSION[extension] : extension;
  }
  return language !== null && GRAMMARS.has(language) ? language : null;
}

/** The registry entry behind a grammar id or alias. */
export function grammarInfo(language: string): GrammarInfo | undefined {
  return GRAMMARS.get(language);
}
