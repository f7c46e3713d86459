/** Puts text on the system clipboard; copying shows no toast, so a refusal is silent. */
export function copyText(text: string): void {
  void navigator.clipboard?.writeText(text).catch(() => undefined);
}
