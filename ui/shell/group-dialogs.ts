import type { AppState } from './app-state.svelte';
import type { ChromeState, MenuItem } from './chrome-state.svelte';
import type { ChecklistOption, FieldValue, FormField } from './form-rules';
import { lastSegment } from './platform';
import type { RepoTab } from './repo-tab.svelte';
import { GROUP_COLORS, groupTitle, repositoryCount, SWATCH_ORDER, type TabGroup } from './tab-groups';

const GROUP_DESCRIPTION = "Pick the repositories that belong together. They'll open side by side, and the group is saved.";

const nameField = (value: string): FormField => ({
  key: 'name',
  label: 'Group name',
  placeholder: 'e.g. Client work',
  value,
  validate: (v) => (String(v).trim() === '' ? 'Give the group a name.' : null),
});

/**
 * The repositories a group dialog offers: the given paths, the open tabs', the
 * recent ones and every group's, each once, in that order.
 */
export function repositoryOptions(app: AppState, given: readonly string[]): ChecklistOption[] {
  const paths = new Set<string>([
    ...given,
    ...app.tabs.flatMap((t) => (t.repo ? [t.repo.path] : [])),
    ...app.recents.map((r) => r.path),
    ...app.groups.flatMap((g) => g.paths),
  ]);
  return [...paths].map((path) => ({ value: path, label: lastSegment(path), hint: path }));
}

function repositoriesField(app: AppState, given: readonly string[]): FormField {
  return { key: 'paths', kind: 'checklist', label: 'Repositories', options: repositoryOptions(app, given), value: [...given], min: 1, browse: true };
}

const pathsOf = (value: FieldValue) => (Array.isArray(value) ? value : []);

/** The group dialogs: new, edit, rename and delete, each leading to its `AppState` operation. */
export function groupDialogs(app: AppState, chrome: ChromeState) {
  return {
    async newGroup(tab: RepoTab | null): Promise<void> {
      const given = tab?.repo ? [tab.repo.path] : [];
      const v = await chrome.ask({
        title: 'New group',
        description: GROUP_DESCRIPTION,
        icon: 'layers',
        confirm: 'Create group',
        fields: [nameField(''), repositoriesField(app, given)],
      });
      if (v) await app.createGroup(String(v.name), pathsOf(v.paths));
    },

    async editGroup(group: TabGroup): Promise<void> {
      const v = await chrome.ask({
        title: 'Edit group',
        description: GROUP_DESCRIPTION,
        icon: 'layers',
        confirm: 'Save',
        fields: [nameField(group.name), repositoriesField(app, group.paths)],
      });
      if (v) await app.editGroup(group.id, String(v.name), pathsOf(v.paths));
    },

    async renameGroup(group: TabGroup): Promise<void> {
      const v = await chrome.ask({ title: 'Rename group', icon: 'layers', confirm: 'Rename', fields: [nameField(group.name)] });
      if (v) app.updateGroup(group.id, { name: String(v.name).trim() });
    },

    async deleteGroup(group: TabGroup): Promise<void> {
      const v = await chrome.ask({
        title: `Delete ${groupTitle(group)}?`,
        description: `The group and its list of ${repositoryCount(group.paths.length)} will be forgotten. Nothing is deleted from disk, and open tabs stay open.`,
        icon: 'trash',
        danger: true,
        confirm: 'Delete group',
        fields: [],
      });
      if (v) app.deleteGroup(group.id);
    },
  };
}

function swatchRow(app: AppState, group: TabGroup): MenuItem {
  return {
    kind: 'swatches',
    swatches: SWATCH_ORDER.map((id) => {
      const color = GROUP_COLORS.find((c) => c.id === id)!;
      return { id, label: color.label, css: color.css, current: group.color === id, run: () => app.updateGroup(group.id, { color: id }) };
    }),
  };
}

/** The menu of a group in the tab strip. */
export function groupMenuItems(app: AppState, chrome: ChromeState, group: TabGroup): MenuItem[] {
  const dialogs = groupDialogs(app, chrome);
  return [
    { kind: 'header', label: groupTitle(group) },
    swatchRow(app, group),
    { kind: 'separator' },
    { label: 'Edit repositories…', icon: 'layers', run: () => void dialogs.editGroup(group) },
    { label: 'Rename…', icon: 'text', run: () => void dialogs.renameGroup(group) },
    { label: 'Open repository in group…', icon: 'open', run: () => void app.openFolderInGroup(group.id) },
    { label: 'New tab in group', icon: 'plus', run: () => void app.newTabInGroup(group.id) },
    { kind: 'separator' },
    { label: 'Close group', icon: 'x', hint: 'Stays saved', run: () => app.closeGroup(group.id) },
    { label: 'Delete group…', icon: 'trash', danger: true, run: () => void dialogs.deleteGroup(group) },
  ];
}

/** The menu of a group on the welcome screen. */
export function welcomeGroupMenuItems(app: AppState, chrome: ChromeState, group: TabGroup): MenuItem[] {
  const dialogs = groupDialogs(app, chrome);
  return [
    { kind: 'header', label: groupTitle(group) },
    swatchRow(app, group),
    { label: 'Open all', icon: 'layers', disabled: group.paths.length === 0, run: () => void app.openGroup(group.id) },
    { label: 'Edit repositories…', icon: 'layers', run: () => void dialogs.editGroup(group) },
    { label: 'Rename…', icon: 'text', run: () => void dialogs.renameGroup(group) },
    { kind: 'separator' },
    { label: 'Delete group…', icon: 'trash', danger: true, run: () => void dialogs.deleteGroup(group) },
  ];
}

/** The menu of a tab in the strip. */
export function tabMenuItems(app: AppState, chrome: ChromeState, tab: RepoTab): MenuItem[] {
  const others = app.groups.filter((g) => g.id !== tab.groupId);
  const items: MenuItem[] = [{ label: 'Add to new group…', icon: 'layers', run: () => void groupDialogs(app, chrome).newGroup(tab) }];
  if (others.length > 0) {
    items.push({ kind: 'header', label: tab.groupId ? 'Move to group' : 'Add to group' });
    for (const group of others) items.push({ label: groupTitle(group), run: () => app.addToGroup(tab, group.id) });
  }
  if (tab.groupId) items.push({ label: 'Remove from group', run: () => app.removeFromGroup(tab) });
  items.push({ kind: 'separator' }, { label: 'Close tab', icon: 'x', run: () => app.closeTab(tab.id) });
  return items;
}
