import type { BranchInfo } from '../shell/records';

/** A local branch with no upstream, nothing to push or pull and no date, changed by `extra`. */
export function branchRecord(name: string, extra: Partial<BranchInfo> = {}): BranchInfo {
  return { name, kind: 'local', isHead: false, upstream: null, ahead: 0, behind: 0, updated: 0, ...extra };
}
