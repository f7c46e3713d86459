import type { Attachment } from 'svelte/attachments';

/**
 * Reports an element's `clientWidth` whenever its size changes, read only
 * when a resize observation comes in, after the browser's layout. Unlike
 * `bind:clientWidth`, it never reads the width as the element mounts, which
 * would lay out the whole page in the middle of an update and then again for
 * the frame.
 */
export function observedWidth(set: (width: number) => void): Attachment<HTMLElement> {
  return (element) => {
    const observer = new ResizeObserver(() => set(element.clientWidth));
    observer.observe(element);
    return () => observer.disconnect();
  };
}
