import type { Settings } from './settings';

export interface Accent {
  id: string;
  label: string;
  hue: number;
}

export const ACCENTS: Accent[] = [
  { id: 'fuchsia', label: 'Fuchsia', hue: 330 },
  { id: 'magenta', label: 'Magenta', hue: 350 },
  { id: 'violet', label: 'Violet', hue: 295 },
  { id: 'indigo', label: 'Indigo', hue: 270 },
  { id: 'cyan', label: 'Cyan', hue: 210 },
  { id: 'emerald', label: 'Emerald', hue: 160 },
  { id: 'amber', label: 'Amber', hue: 70 },
  { id: 'coral', label: 'Coral', hue: 25 },
];

export interface FontChoice {
  id: string;
  label: string;
  family: string;
  note?: string;
}

export interface TitleFont extends FontChoice {
  weight: number;
  variation: string;
  tracking: string;
}

export const UI_FONTS: FontChoice[] = [
  { id: 'bricolage', label: 'Bricolage Grotesque', family: 'Bricolage Grotesque Variable', note: 'Characterful, compact' },
  { id: 'onest', label: 'Onest', family: 'Onest Variable', note: 'Clean and modern' },
  { id: 'manrope', label: 'Manrope', family: 'Manrope Variable', note: 'Soft geometric' },
  { id: 'space', label: 'Space Grotesk', family: 'Space Grotesk Variable', note: 'Techy, quirky' },
  { id: 'sora', label: 'Sora', family: 'Sora Variable', note: 'Wide, futuristic' },
];

export const TITLE_FONTS: TitleFont[] = [
  { id: 'redhat', label: 'Red Hat Display', family: 'Red Hat Display Variable', note: 'Sharp, confident', weight: 800, variation: 'normal', tracking: '-0.03em' },
  { id: 'syne', label: 'Syne', family: 'Syne Variable', note: 'Bold, artsy geometric', weight: 760, variation: 'normal', tracking: '-0.02em' },
  { id: 'outfit', label: 'Outfit', family: 'Outfit Variable', note: 'Round, clean geometric', weight: 650, variation: 'normal', tracking: '-0.03em' },
  { id: 'jakarta', label: 'Plus Jakarta Sans', family: 'Plus Jakarta Sans Variable', note: 'Modern, refined', weight: 750, variation: 'normal', tracking: '-0.035em' },
  { id: 'archivo', label: 'Archivo Expanded', family: 'Archivo Variable', note: 'Wide and strong', weight: 750, variation: "'wdth' 125", tracking: '-0.02em' },
  { id: 'lexend', label: 'Lexend', family: 'Lexend Variable', note: 'Friendly, very readable', weight: 600, variation: 'normal', tracking: '-0.035em' },
  { id: 'familjen', label: 'Familjen Grotesk', family: 'Familjen Grotesk Variable', note: 'Editorial grotesk', weight: 700, variation: 'normal', tracking: '-0.03em' },
  { id: 'gabarito', label: 'Gabarito', family: 'Gabarito Variable', note: 'Friendly, punchy', weight: 800, variation: 'normal', tracking: '-0.035em' },
  { id: 'unbounded', label: 'Unbounded', family: 'Unbounded Variable', note: 'Wide, futuristic', weight: 600, variation: 'normal', tracking: '-0.04em' },
  { id: 'space', label: 'Space Grotesk', family: 'Space Grotesk Variable', note: 'Techy, quirky', weight: 700, variation: 'normal', tracking: '-0.03em' },
  { id: 'bricolage', label: 'Bricolage Grotesque', family: 'Bricolage Grotesque Variable', note: 'Quirky grotesque', weight: 760, variation: 'normal', tracking: '-0.03em' },
];

export const MONO_FONTS: FontChoice[] = [
  { id: 'commit', label: 'Commit Mono', family: 'Commit Mono' },
  { id: 'jetbrains', label: 'JetBrains Mono', family: 'JetBrains Mono Variable' },
  { id: 'geist', label: 'Geist Mono', family: 'Geist Mono Variable' },
];

const SANS_FALLBACK = 'ui-sans-serif, system-ui, sans-serif';
const MONO_FALLBACK = 'ui-monospace, Consolas, monospace';

function byId<T extends { id: string }>(list: T[], id: string): T {
  return list.find((e) => e.id === id) ?? list[0];
}

/** The CSS custom properties and document attributes a settings object stands for. */
export function appearanceOf(settings: Settings): { vars: Record<string, string>; attrs: Record<string, string> } {
  const accent = byId(ACCENTS, settings.accent);
  const ui = byId(UI_FONTS, settings.uiFont);
  const title = byId(TITLE_FONTS, settings.titleFont);
  const mono = byId(MONO_FONTS, settings.monoFont);
  return {
    vars: {
      '--accent-hue': String(accent.hue),
      '--font-ui': `'${ui.family}', ${SANS_FALLBACK}`,
      '--font-title': `'${title.family}', ${SANS_FALLBACK}`,
      '--font-title-weight': String(title.weight),
      '--font-title-variation': title.variation,
      '--font-title-tracking': title.tracking,
      '--font-mono': `'${mono.family}', ${MONO_FALLBACK}`,
    },
    attrs: { 'data-glass': settings.glass, 'data-density': settings.density },
  };
}
