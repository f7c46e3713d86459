import { SvelteSet } from 'svelte/reactivity';

export type RefSectionId = 'branches' | 'remotes' | 'tags';

/** What the sidebar's ref sections remember while the sidebar stands. */
export class RefPanelState {
  open = new SvelteSet<RefSectionId>(['branches', 'remotes']);
  collapsed = new SvelteSet<string>();
  filter = $state('');
  /** Kind and name of the last row shown. */
  shown = $state<string | null>(null);

  toggleSection(id: RefSectionId): void {
    if (this.open.has(id)) this.open.delete(id);
    else this.open.add(id);
  }

  toggleFolder(section: RefSectionId, folder: string): void {
    const key = `${section}:${folder}`;
    if (this.collapsed.has(key)) this.collapsed.delete(key);
    else this.collapsed.add(key);
  }

  /** While a filter is set, every section and folder shows its matches. */
  sectionOpen(id: RefSectionId): boolean {
    return this.filter !== '' || this.open.has(id);
  }

  folderOpen(section: RefSectionId, folder: string): boolean {
    return this.filter !== '' || !this.collapsed.has(`${section}:${folder}`);
  }
}
