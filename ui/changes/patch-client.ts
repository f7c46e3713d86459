import type { LineAction } from './line-actions';
import { invoke } from '../shell/command-client';

const COMMANDS: Record<LineAction, string> = { stage: 'stage_patch', unstage: 'unstage_patch', discard: 'discard_patch' };

/** Applies a patch made of picked lines to the repository at `path`: to the index, back from it, or back in the working tree. */
export function applyLinePatch(action: LineAction, path: string, patch: string): Promise<null> {
  return invoke<null>(COMMANDS[action], { path, patch });
}
