import type { Page } from 'playwright-core';
import type { ChromiumSession } from './chromium';

/** How a test's page answers the browser's own boxes, and where it reports what went wrong. */
export interface PageAnswers {
  /** What the folder prompt answers. */
  folder: () => string;
  /** Whether a confirmation is accepted; called with each question, in order. */
  confirm: (question: string) => boolean;
  /** An error thrown in the page. */
  problem: (problem: string) => void;
}

/** A new page at `address`, its stored tabs, drafts and settings cleared, answering its boxes as `answers` says. */
export async function freshPage(browser: ChromiumSession, address: string, answers: PageAnswers): Promise<Page> {
  const page = await browser.context.newPage();
  page.on('pageerror', (e) => answers.problem(String(e)));
  page.on('dialog', (dialog) => {
    if (dialog.type() === 'prompt') return void dialog.accept(answers.folder());
    if (answers.confirm(dialog.message())) void dialog.accept();
    else void dialog.dismiss();
  });
  await page.goto(address);
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  return page;
}
