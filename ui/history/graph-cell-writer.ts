import { writeAttributes } from '../shell/attributes';
import type { GraphCellShape, SvgShape } from './graph-drawing';

const SVG = 'http://www.w3.org/2000/svg';

/**
 * Draws a graph cell into `cell`, re-using the `svg` and the paths and circles
 * already there: a row shown for another commit changes a few attributes
 * instead of parsing and building a new drawing. `null` empties the cell.
 */
export function writeGraphCell(cell: Element, shape: GraphCellShape | null): void {
  if (!shape) {
    cell.replaceChildren();
    return;
  }
  const svg = reuse(cell, cell.firstElementChild, shape);
  shape.children.forEach((child, i) => reuse(svg, svg.children[i] ?? null, child));
  while (svg.children.length > shape.children.length) svg.lastElementChild!.remove();
}

/** `element` given `shape`'s attributes (and no others), or a new element in its place. */
function reuse(parent: Element, element: Element | null, shape: SvgShape): Element {
  if (!element || element.localName !== shape.tag) {
    const made = document.createElementNS(SVG, shape.tag);
    if (element) element.replaceWith(made);
    else parent.append(made);
    element = made;
  }
  writeAttributes(element, shape.attributes);
  return element;
}
