import { describe, expect, it } from 'vitest';
import type { MenuAction, MenuItem } from '../shell/chrome-state.svelte';
import type { FormSpec } from '../shell/form-rules';
import type { StatusEntry } from '../shell/records';
import { fileDialogs, folderFor, joinedPath, newFileSpec, newFolderSpec, renameSpec, trashQuestion } from './file-dialogs';
import { fileMenuItems } from './file-menu';

describe('the dialogs', () => {
  it.each([
    [null, ' notes.md ', 'notes.md'],
    ['', 'a/b/c.txt', 'a/b/c.txt'],
    ['src', 'x.ts', 'src/x.ts'],
    ['src//', ' x.ts', 'src/x.ts'],
  ])('in %j, %j is created as %s', (folder, name, path) => {
    expect(joinedPath(folder, name)).toBe(path);
  });

  it('says where a new entry goes', () => {
    expect(newFileSpec(null).description).toBe('Use slashes to create it inside folders, e.g. src/utils/math.ts');
    expect(newFileSpec('src/ui').description).toBe('Inside src/ui/');
    expect(newFolderSpec(null).description).toBe('Use slashes to create nested folders, e.g. docs/guides');
    expect(newFolderSpec('docs').description).toBe('Inside docs/');
    expect(newFileSpec(null)).toMatchObject({ title: 'New file', confirm: 'Create file', fields: [{ label: 'File name', placeholder: 'notes.md', mono: true }] });
    expect(newFolderSpec(null)).toMatchObject({ title: 'New folder', confirm: 'Create folder', fields: [{ label: 'Folder name', placeholder: 'docs', mono: true }] });
    expect(renameSpec({ path: 'src', dir: true })).toMatchObject({ title: 'Rename folder', confirm: 'Rename', fields: [{ label: 'New path', value: 'src', mono: true }] });
    expect(renameSpec({ path: 'a.ts', dir: false }).title).toBe('Rename file');
  });

  it('checks names with the path rule before anything reaches the core', () => {
    const validate = newFileSpec(null).fields[0].validate!;
    expect(validate('../x', {})).toBe('Paths must stay inside the repository.');
    expect(validate('  ', {})).toBe('A name is required.');
    expect(validate('a/b/c.txt', {})).toBeNull();
  });

  it('asks before trashing, naming a folder with everything in it', () => {
    expect(trashQuestion({ path: 'docs', dir: true })).toEqual({
      message: 'Move the folder docs and everything in it to the trash?',
      title: 'Delete',
      okLabel: 'Move to trash',
    });
    expect(trashQuestion({ path: 'a/b.txt', dir: false }).message).toBe('Move a/b.txt to the trash?');
  });

  it('runs the operation with the joined path, and renames only to a different path', async () => {
    const calls: string[] = [];
    let answer: Record<string, string> | null = null;
    let agree = true;
    const dialogs = fileDialogs({
      ask: async (spec: FormSpec) => (calls.push(`ask ${spec.title}`), answer),
      confirm: async (message) => (calls.push(`confirm ${message}`), agree),
      createFile: async (path) => calls.push(`createFile ${path}`),
      createFolder: async (path) => calls.push(`createFolder ${path}`),
      renamePath: async (from, to) => calls.push(`renamePath ${from} ${to}`),
      deletePath: async (target) => calls.push(`deletePath ${target}`),
    });
    answer = { name: ' c.txt ' };
    await dialogs.newFile('a/b');
    answer = { name: 'guides' };
    await dialogs.newFolder(null);
    answer = { path: ' src/a.ts ' };
    await dialogs.rename({ path: 'src/a.ts', dir: false });
    answer = { path: 'lib/a.ts' };
    await dialogs.rename({ path: 'src/a.ts', dir: false });
    answer = null;
    await dialogs.newFile(null);
    await dialogs.trash({ path: 'lib', dir: true });
    agree = false;
    await dialogs.trash({ path: 'x.txt', dir: false });
    expect(calls).toEqual([
      'ask New file',
      'createFile a/b/c.txt',
      'ask New folder',
      'createFolder guides',
      'ask Rename file',
      'ask Rename file',
      'renamePath src/a.ts lib/a.ts',
      'ask New file',
      'confirm Move the folder lib and everything in it to the trash?',
      'deletePath lib',
      'confirm Move x.txt to the trash?',
    ]);
  });
});

describe('the file menu', () => {
  const labels = (items: MenuItem[]) => items.map((i) => (i.kind === 'separator' ? '---' : 'label' in i ? i.label : i.kind));
  const ran: string[] = [];
  const run = {
    newFile: async (folder: string | null) => void ran.push(`newFile ${folder}`),
    newFolder: async (folder: string | null) => void ran.push(`newFolder ${folder}`),
    rename: async () => undefined,
    trash: async () => undefined,
    showChanges: (entry: StatusEntry) => void ran.push(`showChanges ${entry.path} ${entry.staged}`),
    copyPath: (path: string) => void ran.push(`copy ${path}`),
  };
  const press = (items: MenuItem[], label: string) => (items.find((i) => 'label' in i && i.label === label) as MenuAction).run();

  it('lists the items in order, with "Show changes" only for a changed file', () => {
    expect(labels(fileMenuItems(null, undefined, run))).toEqual(['New file…', 'New folder…']);
    expect(labels(fileMenuItems({ path: 'src/a.ts', dir: false }, undefined, run))).toEqual([
      'a.ts',
      'New file…',
      'New folder…',
      '---',
      'Copy path',
      'Rename…',
      '---',
      'Move to trash',
    ]);
    const change: StatusEntry = { path: 'src/a.ts', oldPath: null, status: 'modified', staged: false };
    const items = fileMenuItems({ path: 'src/a.ts', dir: false }, change, run);
    expect(labels(items)).toContain('Show changes');
    expect((items.at(-1) as MenuAction).danger).toBe(true);
  });

  it('creates inside a folder, in a file’s own folder, or at the root for a top-level file', () => {
    ran.length = 0;
    press(fileMenuItems({ path: 'src/ui', dir: true }, undefined, run), 'New file…');
    press(fileMenuItems({ path: 'src/ui/a.ts', dir: false }, undefined, run), 'New folder…');
    press(fileMenuItems({ path: 'top.md', dir: false }, undefined, run), 'New file…');
    press(fileMenuItems({ path: 'top.md', dir: false }, undefined, run), 'Copy path');
    expect(ran).toEqual(['newFile src/ui', 'newFolder src/ui', 'newFile null', 'copy top.md']);
    expect(folderFor({ path: 'a/b', dir: false })).toBe('a');
  });
});
