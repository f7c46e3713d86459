// The page's boot screen (#boot in index.html): the window's shape drawn before any script.

/** The interface draws its own title bar from now on. */
export function hideBootTitleBar(): void {
  document.documentElement.dataset.booted = '';
}

/** The first screen is drawn: the boot screen goes for good. */
export function removeBootScreen(): void {
  document.getElementById('boot')?.remove();
}
