import type { PatchDirection } from './line-patch';

/** What can be done with picked lines: staged from the unstaged diff, unstaged from the staged one, or thrown away. */
export type LineAction = 'stage' | 'unstage' | 'discard';
/** Whether the action takes the picked lines or one whole hunk. */
export type LineScope = 'lines' | 'hunk';

/** A request from the diff viewer: an action on lines of the diff text it shows. */
export interface LineRequest {
  action: LineAction;
  scope: LineScope;
  /** The diff text the lines were picked in. */
  diff: string;
  /** The picked lines, as the diff parser numbers them. */
  picked: ReadonlySet<number>;
}

/** What a diff viewer offers on lines and hunks; absent on diffs that are only read. */
export interface LineActions {
  /** The diff is of the staged changes: it offers unstaging; the other diff offers staging and discarding. */
  staged: boolean;
  /** Runs a request; resolves true once it was done. */
  run(request: LineRequest): Promise<boolean>;
}

/** The actions a diff offers, in the order its buttons show. */
export function lineActionsOf(staged: boolean): LineAction[] {
  return staged ? ['unstage'] : ['stage', 'discard'];
}

const VERBS: Record<LineAction, string> = { stage: 'Stage', unstage: 'Unstage', discard: 'Discard' };

export function lineActionLabel(action: LineAction, scope: LineScope): string {
  return `${VERBS[action]} ${scope}`;
}

/** The key that runs an action on the picked lines, with the diff focused; discarding has none. */
export const LINE_ACTION_KEYS: Partial<Record<string, LineAction>> = { s: 'stage', u: 'unstage' };

/** Staging applies the patch as it reads; unstaging and discarding apply it backwards. */
export const PATCH_DIRECTIONS: Record<LineAction, PatchDirection> = { stage: 'forward', unstage: 'reverse', discard: 'reverse' };

/** The title of the toast a failed action shows. */
export const LINE_FAILURE_TITLES: Record<LineAction, string> = {
  stage: "Couldn't stage lines",
  unstage: "Couldn't unstage lines",
  discard: "Couldn't discard lines",
};

/** "1 line selected", "3 lines selected". */
export function pickedLabel(count: number): string {
  return count === 1 ? '1 line selected' : `${count} lines selected`;
}
