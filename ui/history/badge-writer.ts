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

function build(frame: string): HTMLElement {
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

/**
 * Writes `views` into `holder`, re-using the badges already there: a row
 * handed another commit changes the attributes and texts of badges with the
 * same frame instead of parsing new ones. Labels go in as text.
 */
export function writeBadges(holder: HTMLElement, views: readonly BadgeView[]): void {
  views.forEach((view, i) => {
    let badge = holder.children[i] as HTMLElement | undefined;
    if (!badge || built.get(badge)?.frame !== view.frame) {
      const made = build(view.frame);
      if (badge) badge.replaceWith(made);
      else holder.append(made);
      badge = made;
    }
    writeAttributes(badge, view.attributes);
    const label = built.get(badge)!.label;
    if (label !== badge && label.className !== view.labelClass) label.className = view.labelClass;
    if (label.textContent !== view.label) label.textContent = view.label;
  });
  while (holder.children.length > views.length) holder.lastElementChild!.remove();
}
