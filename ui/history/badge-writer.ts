import { writeAttributes } from '../shell/attributes';

/** One ref badge of a row as drawn, or the "+n" chip after them. */
export interface BadgeView {
  /**
   * The badge's fixed parts as markup: its icons and an empty element of class
   * `LABEL_CLASS` for the label, or nothing for a badge that is only its label.
   * Badges with the same frame are the same elements with other attributes and
   * texts.
   */
  frame: string;
  attributes: (readonly [name: string, value: string])[];
  label: string;
  labelClass: string;
}

/** Where a frame puts the label: the element of this class, or the badge itself. */
export const LABEL_CLASS = 'text';

// Each badge built here: its frame, and the element that holds its label.
const built = new WeakMap<Element, { frame: string; label: HTMLElement }>();
const templates = new Map<string, HTMLTemplateElement>();
// Badges a row let go of, by frame, for the next row that needs one: a scroll
// moves badges between rows instead of leaving them for the collector.
const spares = new Map<string, HTMLElement[]>();
const SPARES_PER_FRAME = 32;

function build(frame: string): HTMLElement {
  const spare = spares.get(frame)?.pop();
  if (spare) return spare;
  let template = templates.get(frame);
  if (!template) {
    template = document.createElement('template');
    template.innerHTML = `<span>${frame}</span>`;
    templates.set(frame, template);
  }
  const badge = template.content.firstElementChild!.cloneNode(true) as HTMLElement;
  built.set(badge, { frame, label: badge.querySelector<HTMLElement>(`.${LABEL_CLASS}`) ?? badge });
  return badge;
}

function release(badge: Element): void {
  const frame = built.get(badge)?.frame;
  if (frame === undefined) return;
  let kept = spares.get(frame);
  if (!kept) spares.set(frame, (kept = []));
  if (kept.length < SPARES_PER_FRAME) kept.push(badge as HTMLElement);
}

/** Puts `text` in `element` as its only child, re-using the text node it has. */
function writeText(element: HTMLElement, text: string): void {
  const node = element.firstChild;
  if (node !== null && node === element.lastChild && node.nodeType === Node.TEXT_NODE) {
    if (node.nodeValue !== text) node.nodeValue = text;
  } else {
    element.textContent = text;
  }
}

/**
 * Writes `views` into `holder`, re-using the badges already there: a row
 * handed another commit changes the attributes and texts of badges with the
 * same frame instead of parsing new ones, and takes other frames from the
 * badges rows let go of. Labels go in as text.
 */
export function writeBadges(holder: HTMLElement, views: readonly BadgeView[]): void {
  views.forEach((view, i) => {
    let badge = holder.children[i] as HTMLElement | undefined;
    if (!badge || built.get(badge)?.frame !== view.frame) {
      const made = build(view.frame);
      if (badge) {
        badge.replaceWith(made);
        release(badge);
      } else {
        holder.append(made);
      }
      badge = made;
    }
    writeAttributes(badge, view.attributes);
    const label = built.get(badge)!.label;
    if (label !== badge && label.className !== view.labelClass) label.className = view.labelClass;
    writeText(label, view.label);
  });
  while (holder.children.length > views.length) {
    const extra = holder.lastElementChild!;
    extra.remove();
    release(extra);
  }
}
