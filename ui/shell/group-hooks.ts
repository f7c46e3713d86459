import type { TabGroup } from './app-state.svelte';
import type { RepoTab } from './repo-tab.svelte';

/**
 * What the frame asks of tab groups: their dialogs, menus and opening. The
 * tab-group code installs these; until then the group controls are disabled.
 */
export interface GroupHooks {
  newGroup?: (tab: RepoTab | null) => void;
  openGroup?: (group: TabGroup) => void;
  editGroup?: (group: TabGroup) => void;
  groupMenu?: (group: TabGroup, event: MouseEvent) => void;
  tabMenu?: (tab: RepoTab, event: MouseEvent) => void;
}

export const groupHooks: GroupHooks = {};

export function installGroupHooks(hooks: GroupHooks): void {
  Object.assign(groupHooks, hooks);
}
