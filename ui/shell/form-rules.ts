/** What a form dialog asks for, and the rules that decide when it may be sent. */

export type FieldKind = 'text' | 'textarea' | 'checkbox' | 'folder' | 'checklist';

export interface ChecklistOption {
  value: string;
  label: string;
  hint?: string;
}

export type FieldValue = string | boolean | string[];
export type FormValues = Record<string, FieldValue>;

export interface FormField {
  key: string;
  kind?: FieldKind;
  label: string;
  placeholder?: string;
  value?: FieldValue;
  hint?: string;
  mono?: boolean;
  validate?: (value: FieldValue, values: FormValues) => string | null;
  /** Checklist only. */
  options?: ChecklistOption[];
  min?: number;
  browse?: boolean;
}

export interface FormSpec {
  title: string;
  description?: string;
  icon?: string;
  danger?: boolean;
  confirm: string;
  fields: FormField[];
}

export function kindOf(field: FormField): FieldKind {
  return field.kind ?? 'text';
}

export function initialValues(spec: FormSpec): FormValues {
  const values: FormValues = {};
  for (const field of spec.fields) {
    const kind = kindOf(field);
    if (field.value !== undefined) values[field.key] = Array.isArray(field.value) ? [...field.value] : field.value;
    else values[field.key] = kind === 'checkbox' ? false : kind === 'checklist' ? [] : '';
  }
  return values;
}

/** The field's error text, or null when it passes. Checkboxes never fail. */
export function fieldError(field: FormField, values: FormValues): string | null {
  const kind = kindOf(field);
  if (kind === 'checkbox') return null;
  const value = values[field.key];
  if (kind === 'checklist') {
    const min = field.min ?? 0;
    const picked = Array.isArray(value) ? value.length : 0;
    if (picked < min) return `Pick at least ${min === 1 ? 'one' : min}.`;
  }
  return field.validate ? field.validate(value, values) : null;
}

export function formFails(spec: FormSpec, values: FormValues): boolean {
  return spec.fields.some((f) => fieldError(f, values) !== null);
}

/** An error shows only once its field was edited or a submit was tried. */
export function shownError(field: FormField, values: FormValues, touched: ReadonlySet<string>): string | null {
  return touched.has(field.key) ? fieldError(field, values) : null;
}

export function confirmDisabled(spec: FormSpec, values: FormValues, touched: ReadonlySet<string>): boolean {
  return touched.size > 0 && formFails(spec, values);
}

/** Adds a browsed folder to a checklist's options (or finds it there) and selects it. */
export function addChecklistFolder(
  options: ChecklistOption[],
  selected: string[],
  folder: string,
): { options: ChecklistOption[]; selected: string[] } {
  const parts = folder.split(/[\\/]/).filter((p) => p !== '');
  const label = parts.length > 0 ? parts[parts.length - 1] : folder;
  const nextOptions = options.some((o) => o.value === folder) ? options : [...options, { value: folder, label, hint: folder }];
  const nextSelected = selected.includes(folder) ? selected : [...selected, folder];
  return { options: nextOptions, selected: nextSelected };
}
