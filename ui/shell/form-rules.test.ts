import { describe, expect, it } from 'vitest';
import {
  addChecklistFolder,
  confirmDisabled,
  fieldError,
  formFails,
  initialValues,
  shownError,
  type FormSpec,
} from './form-rules';

const spec: FormSpec = {
  title: 'New group',
  confirm: 'Create group',
  fields: [
    { key: 'name', label: 'Group name', validate: (v) => (String(v).trim() === '' ? 'Give the group a name.' : null) },
    { key: 'repos', kind: 'checklist', label: 'Repositories', min: 1, options: [] },
    { key: 'open', kind: 'checkbox', label: 'Open now', validate: () => 'never shown' },
    { key: 'note', kind: 'textarea', label: 'Note', value: 'hi' },
  ],
};

describe('form rules', () => {
  it('starts from the given values, else false, an empty list or empty text', () => {
    expect(initialValues(spec)).toEqual({ name: '', repos: [], open: false, note: 'hi' });
  });

  it.each([
    ['an empty name', { name: ' ', repos: ['/a'] }, 'name', 'Give the group a name.'],
    ['too few selections with min 1', { name: 'x', repos: [] }, 'repos', 'Pick at least one.'],
    ['a checkbox, which never fails', { open: false }, 'open', null],
  ])('checks %s', (_name, values, key, expected) => {
    const field = spec.fields.find((f) => f.key === key)!;
    expect(fieldError(field, { ...initialValues(spec), ...values })).toBe(expected);
  });

  it('names the number for a minimum above one', () => {
    expect(fieldError({ key: 'r', kind: 'checklist', label: 'R', min: 3 }, { r: ['a'] })).toBe('Pick at least 3.');
  });

  it('shows an error only for touched fields, and disables confirm only once something was touched', () => {
    const values = initialValues(spec);
    const name = spec.fields[0];
    expect(formFails(spec, values)).toBe(true);
    expect(shownError(name, values, new Set())).toBeNull();
    expect(confirmDisabled(spec, values, new Set())).toBe(false);
    expect(shownError(name, values, new Set(['name']))).toBe('Give the group a name.');
    expect(confirmDisabled(spec, values, new Set(['name']))).toBe(true);
    expect(confirmDisabled(spec, { ...values, name: 'Work', repos: ['/a'] }, new Set(['name']))).toBe(false);
  });

  it('adds a browsed folder as a selected option, or only selects one already offered', () => {
    const first = addChecklistFolder([], [], '/home/u/site');
    expect(first).toEqual({ options: [{ value: '/home/u/site', label: 'site', hint: '/home/u/site' }], selected: ['/home/u/site'] });
    const again = addChecklistFolder(first.options, [], '/home/u/site');
    expect(again.options).toHaveLength(1);
    expect(again.selected).toEqual(['/home/u/site']);
  });
});
