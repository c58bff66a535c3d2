import { mkdirSync } from "node:fs";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll } from "vitest";
import { launchBrowser, type Browser } from "./browser";
import { startEngine, type RunningEngine } from "./engine";
import { makeTestMedia, type TestMedia } from "./media";
import { ARTIFACTS, requireBuiltUi } from "./paths";

export interface Product {
  engine: RunningEngine;
  browser: Browser;
  media: TestMedia;
  /** a scratch folder for more recordings and downloaded files, deleted afterwards */
  mediaDir: string;
}

/** Before a file's stories: the real engine on a fresh data folder, a browser and the test media; all ended after. */
export function useProduct(workers = 2): Product {
  const product = {} as Product;
  beforeAll(async () => {
    mkdirSync(ARTIFACTS, { recursive: true });
    product.engine = await startEngine(requireBuiltUi(), workers);
    product.browser = await launchBrowser();
    product.mediaDir = await mkdtemp(join(tmpdir(), "velmora-e2e-media-"));
    product.media = await makeTestMedia(product.mediaDir);
  });
  afterAll(async () => {
    await product.browser?.close();
    await product.engine?.stop();
    if (product.mediaDir) await rm(product.mediaDir, { recursive: true, force: true });
  });
  return product;
}
