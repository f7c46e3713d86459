/** Gives `element` exactly `attributes`: those that differ are set, any others removed. */
export function writeAttributes(element: Element, attributes: readonly (readonly [name: string, value: string])[]): void {
  for (const [name, value] of attributes) if (element.getAttribute(name) !== value) element.setAttribute(name, value);
  if (element.attributes.length > attributes.length) {
    for (const name of element.getAttributeNames()) if (!attributes.some(([kept]) => kept === name)) element.removeAttribute(name);
  }
}
