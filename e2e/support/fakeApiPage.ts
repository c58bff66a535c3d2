import { mkdirSync } from "node:fs";
import type { Page } from "playwright-core";
import { launchBrowser, type Browser } from "./browser";
import { ARTIFACTS, requireBuiltUi } from "./paths";
import { startServer, staticFiles, withApi, type Handler, type RunningServer } from "./server";

export interface FakeApiPage {
  server: RunningServer;
  browser: Browser;
  page: Page;
  /** Uncaught errors of the page, which every story expects to stay empty. */
  pageErrors: string[];
  close: () => Promise<void>;
}

/** The built interface beside a fake API on loopback, opened in a fresh Chromium; with a token the page starts signed in. */
export async function openWithFakeApi(api: Handler, token?: string): Promise<FakeApiPage> {
  const server = await startServer(withApi(api, staticFiles(requireBuiltUi())));
  const browser = await launchBrowser();
  const page = await browser.context.newPage();
  const pageErrors: string[] = [];
  page.on("pageerror", (err) => pageErrors.push(err.message));
  if (token) await page.addInitScript((stored) => localStorage.setItem("token", stored), token);
  mkdirSync(ARTIFACTS, { recursive: true });
  return {
    server,
    browser,
    page,
    pageErrors,
    close: async () => {
      await browser.close();
      await server.close();
    },
  };
}
