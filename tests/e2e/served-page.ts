import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach, expect } from 'vitest';
import { launchChromium, type ChromiumSession } from './chromium';
import { serveTarn, type ServedTarn } from './tarn-serve';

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

/** The pages of one test file: each test's own, and the questions it asked. */
export interface ServedPages {
  /** The current test's page. */
  readonly page: Page;
  /** The confirmation questions the current test's page asked, in order. */
  readonly questions: string[];
}

/**
 * One `tarn serve` and one Chromium for a test file, and a fresh page for each
 * test that must end without an error thrown in it. `cleanUp` runs after the
 * page has closed, for what the test made (its repositories, say).
 */
export function useServedPages(
  answers: Pick<PageAnswers, 'folder' | 'confirm'> & { cleanUp?: () => void },
): ServedPages {
  let tarn: ServedTarn | undefined;
  let browser: ChromiumSession | undefined;
  let page: Page | undefined;
  const questions: string[] = [];
  let problems: string[] = [];

  beforeAll(async () => {
    tarn = await serveTarn();
    browser = await launchChromium();
  });
  afterAll(async () => {
    await browser?.close();
    await tarn?.stop();
  });
  beforeEach(async () => {
    questions.length = 0;
    problems = [];
    page = await freshPage(browser!, tarn!.address, {
      folder: answers.folder,
      confirm: (question) => (questions.push(question), answers.confirm(question)),
      problem: (problem) => problems.push(problem),
    });
  });
  afterEach(async () => {
    expect(problems).toEqual([]);
    await page?.close();
    answers.cleanUp?.();
  });
  return {
    get page() {
      return page!;
    },
    questions,
  };
}
