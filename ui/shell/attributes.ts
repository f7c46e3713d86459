// What was last written to each element, so that nothing is read back from the
// document (each read copies the value, a long path or gradient included).
const written = new WeakMap<Element, Map<string, string>>();

/**
 * Gives `element` exactly `attributes`: those that differ from what was last
 * written are set, the others written before are removed. The element's
 * attributes must all come from here.
 */
export function writeAttributes(element: Element, attributes: readonly (readonly [name: string, value: string])[]): void {
  let last = written.get(element);
  if (!last) written.set(element, (last = new Map()));
  // Indexed, as this runs for every badge of every row a scroll brings in.
  for (let i = 0; i < attributes.length; i++) {
    const name = attributes[i][0];
    const value = attributes[i][1];
    if (last.get(name) === value) continue;
    last.set(name, value);
    element.setAttribute(name, value);
  }
  if (last.size > attributes.length) {
    for (const name of last.keys()) {
      if (attributes.some(([kept]) => kept === name)) continue;
      last.delete(name);
      element.removeAttribute(name);
    }
  }
}
