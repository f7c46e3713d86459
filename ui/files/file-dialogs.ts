import { pathError } from '../refs/name-rules';
import type { ChromeState } from '../shell/chrome-state.svelte';
import type { CreateDialogs } from '../shell/create-dialogs';
import type { FieldValue, FormSpec } from '../shell/form-rules';
import type { RepoTab } from '../shell/repo-tab.svelte';

/** A file or folder of the tree that a dialog acts on. */
export interface TreeTarget {
  path: string;
  dir: boolean;
}

/** What the dialogs need of the chrome and the tab: the form, the question box and the file operations. */
export interface FileDialogHost {
  ask(spec: FormSpec): Promise<Record<string, FieldValue> | null>;
  confirm(message: string, title: string, okLabel: string): Promise<boolean>;
  createFile(path: string): Promise<unknown>;
  createFolder(path: string): Promise<unknown>;
  renamePath(from: string, to: string): Promise<unknown>;
  deletePath(target: string): Promise<unknown>;
}

const checked = (value: FieldValue) => pathError(String(value));
const withoutTrailingSlashes = (folder: string) => folder.replace(/\/+$/, '');

/** The path a name typed in a folder's dialog stands for; the name alone at the root. */
export function joinedPath(folder: string | null, name: string): string {
  const trimmed = name.trim();
  return folder === null || folder === '' ? trimmed : `${withoutTrailingSlashes(folder)}/${trimmed}`;
}

/** The folder new entries go into from a row's menu: the folder itself, or a file's own folder (null at the root). */
export function folderFor(target: TreeTarget): string | null {
  if (target.dir) return target.path;
  const slash = target.path.lastIndexOf('/');
  return slash < 0 ? null : target.path.slice(0, slash);
}

function inside(folder: string | null, otherwise: string): string {
  return folder ? `Inside ${withoutTrailingSlashes(folder)}/` : otherwise;
}

export function newFileSpec(folder: string | null): FormSpec {
  return {
    title: 'New file',
    description: inside(folder, 'Use slashes to create it inside folders, e.g. src/utils/math.ts'),
    icon: 'file',
    confirm: 'Create file',
    fields: [{ key: 'name', label: 'File name', placeholder: 'notes.md', mono: true, validate: checked }],
  };
}

export function newFolderSpec(folder: string | null): FormSpec {
  return {
    title: 'New folder',
    description: inside(folder, 'Use slashes to create nested folders, e.g. docs/guides'),
    icon: 'folderClosed',
    confirm: 'Create folder',
    fields: [{ key: 'name', label: 'Folder name', placeholder: 'docs', mono: true, validate: checked }],
  };
}

export function renameSpec(target: TreeTarget): FormSpec {
  return {
    title: target.dir ? 'Rename folder' : 'Rename file',
    icon: target.dir ? 'folderClosed' : 'file',
    confirm: 'Rename',
    fields: [{ key: 'path', label: 'New path', value: target.path, mono: true, validate: checked }],
  };
}

export function trashQuestion(target: TreeTarget): { message: string; title: string; okLabel: string } {
  const what = target.dir ? `the folder ${target.path} and everything in it` : target.path;
  return { message: `Move ${what} to the trash?`, title: 'Delete', okLabel: 'Move to trash' };
}

/** The file explorer's dialogs, each ending in one operation of the tab. */
export function fileDialogs(host: FileDialogHost) {
  return {
    async newFile(folder: string | null): Promise<void> {
      const values = await host.ask(newFileSpec(folder));
      if (values) await host.createFile(joinedPath(folder, String(values.name)));
    },
    async newFolder(folder: string | null): Promise<void> {
      const values = await host.ask(newFolderSpec(folder));
      if (values) await host.createFolder(joinedPath(folder, String(values.name)));
    },
    async rename(target: TreeTarget): Promise<void> {
      const values = await host.ask(renameSpec(target));
      const to = values ? String(values.path).trim() : '';
      if (to !== '' && to !== target.path) await host.renamePath(target.path, to);
    },
    async trash(target: TreeTarget): Promise<void> {
      const question = trashQuestion(target);
      if (await host.confirm(question.message, question.title, question.okLabel)) await host.deletePath(target.path);
    },
  };
}

export type FileDialogs = ReturnType<typeof fileDialogs>;

/** The dialogs acting on one tab, asked through the chrome's form and question box. */
export function tabFileDialogs(tab: RepoTab, chrome: ChromeState): FileDialogs {
  return fileDialogs({
    ask: (spec) => chrome.ask(spec),
    confirm: (message, title, okLabel) => chrome.confirm(message, title, okLabel),
    createFile: (path) => tab.createFile(path),
    createFolder: (path) => tab.createFolder(path),
    renamePath: (from, to) => tab.renamePath(from, to),
    deletePath: (target) => tab.deletePath(target),
  });
}

/** "New file…" and "New folder…" of the "New" menu and the palette: the same dialogs, at the root. */
export function rootCreateDialogs(chrome: ChromeState): Pick<CreateDialogs, 'newFile' | 'newFolder'> {
  return {
    newFile: (tab) => void tabFileDialogs(tab, chrome).newFile(null),
    newFolder: (tab) => void tabFileDialogs(tab, chrome).newFolder(null),
  };
}
