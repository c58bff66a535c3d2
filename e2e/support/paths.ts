import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";

export const UI_DIST = fileURLToPath(new URL("../../ui/dist/", import.meta.url));
export const ARTIFACTS = fileURLToPath(new URL("../artifacts/", import.meta.url));

/** The interface must be built first; `make test` does that before the e2e step. */
export function requireBuiltUi(): string {
  if (!existsSync(`${UI_DIST}index.html`)) {
    throw new Error(`${UI_DIST}index.html is missing: run "cd ui && npm run build" (or "make ui") first`);
  }
  return UI_DIST;
}
