import { readFileSync } from "node:fs";

/** The hashed addresses of the script and style sheet that the built host page loads. */
export function builtAssets(uiDist: string): { script: string; styleSheet: string } {
  const html = readFileSync(`${uiDist}index.html`, "utf8");
  const script = /<script[^>]+src="\.?(\/assets\/[^"]+\.js)"/.exec(html)?.[1];
  const styleSheet = /<link[^>]+href="\.?(\/assets\/[^"]+\.css)"/.exec(html)?.[1];
  if (!script || !styleSheet) throw new Error(`${uiDist}index.html names no script or style sheet under /assets/`);
  return { script, styleSheet };
}
