import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, type Browser } from "./support/browser";
import { builtAssets } from "./support/builtAssets";
import { requireBuiltUi } from "./support/paths";
import { startServer, staticFiles, type RunningServer } from "./support/server";

// Elements dressed only by the built style sheet, to read what Chromium really draws.
function fixture(styleSheet: string): string {
  return `<!doctype html><html lang="uk"><head><link rel="stylesheet" href="${styleSheet}"></head><body>
  <div class="shell">
    <aside class="sidebar"><div class="wordmark">VELMORA</div><nav class="nav"><a href="#/">Студія</a></nav>
      <div class="foot"><div class="usage-box">Підписка</div></div></aside>
    <main class="main">
      <button id="ghost-danger" class="btn ghost sm danger">✕</button>
      <button id="disabled" class="btn primary" disabled>Запускаю…</button>
      <div id="empty-panel" class="panel empty">Порожньо</div>
      <div id="segments"><div class="segment-row">1</div><div class="segment-row">2</div></div>
      <div id="checks"><div class="check-row">1</div><div class="check-row">2</div></div>
      <div class="agent-chat"><div class="chat-scroll">
        <div id="msg-user" class="chat-msg user"><div class="bubble">Прибери паузи</div></div>
        <div id="msg-other" class="chat-msg system"><div class="bubble">Готово</div></div>
      </div></div>
      <div class="stage-list"><div class="stage-item active"><span id="active-dot" class="dot"></span>Монтаж</div></div>
      <p id="plain">Текст</p>
    </main>
  </div></body></html>`;
}

let server: RunningServer;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  const dist = requireBuiltUi();
  const pages = staticFiles(dist);
  const html = fixture(builtAssets(dist).styleSheet);
  server = await startServer((req, res) =>
    req.url === "/fixture.html" ? void res.writeHead(200, { "Content-Type": "text/html" }).end(html) : pages(req, res),
  );
  browser = await launchBrowser();
  page = await browser.context.newPage();
  await page.goto(`${server.url}/fixture.html`);
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

function style(selector: string, properties: string[], pseudo?: string) {
  return page.$eval(
    selector,
    (el, [props, pseudoElement]) => {
      const computed = getComputedStyle(el, pseudoElement);
      return Object.fromEntries(props.map((p) => [p, computed.getPropertyValue(p)]));
    },
    [properties, pseudo ?? null] as [string[], string | null],
  );
}

const MUTED = "rgb(145, 142, 131)";
const DANGER = "rgb(201, 122, 106)";

describe("style sheet in a real browser", () => {
  it("a ghost danger button rests muted and borderless and turns to the danger colour on hover", async () => {
    expect(await style("#ghost-danger", ["color", "border-top-color", "background-color"])).toEqual({
      color: MUTED,
      "border-top-color": "rgba(0, 0, 0, 0)",
      "background-color": "rgba(0, 0, 0, 0)",
    });
    await page.hover("#ghost-danger");
    await expect.poll(() => style("#ghost-danger", ["color", "border-top-color"])).toEqual({
      color: DANGER,
      "border-top-color": DANGER,
    });
    await page.mouse.move(0, 0);
  });

  it("a disabled button keeps its colours at 40 % opacity with the default cursor", async () => {
    expect(await style("#disabled", ["opacity", "cursor", "background-color", "color"])).toEqual({
      opacity: "0.4",
      cursor: "default",
      "background-color": "rgb(201, 169, 106)",
      color: "rgb(20, 18, 12)",
    });
  });

  it.each(["#segments", "#checks"])("the last row of %s has no bottom border", async (list) => {
    const first = await style(`${list} > :first-child`, ["border-bottom-style", "border-bottom-width"]);
    const last = await style(`${list} > :last-child`, ["border-bottom-style"]);
    expect(first).toEqual({ "border-bottom-style": "solid", "border-bottom-width": "1px" });
    expect(last).toEqual({ "border-bottom-style": "none" });
  });

  it("an empty-state panel keeps the panel's look with the empty state's padding", async () => {
    expect(await style("#empty-panel", ["padding", "background-color", "border-top-width", "color"])).toEqual({
      padding: "70px 20px",
      "background-color": "rgb(16, 16, 18)",
      "border-top-width": "1px",
      color: "rgb(92, 90, 82)",
    });
  });

  it("only the user's chat messages stand on the right, in the gold bubble", async () => {
    expect(await style("#msg-user", ["justify-content"])).toEqual({ "justify-content": "flex-end" });
    expect(await style("#msg-other", ["justify-content"])).toEqual({ "justify-content": "normal" });
    expect(await style("#msg-other .bubble", ["color"])).toEqual({ color: "rgb(216, 213, 203)" });
    expect(await style("#msg-user .bubble", ["color"])).toEqual({ color: "rgb(231, 212, 171)" });
  });

  it("the active stage's dot pulses", async () => {
    expect(await style("#active-dot", ["animation-name", "animation-duration", "animation-iteration-count"])).toEqual({
      "animation-name": "pulse",
      "animation-duration": "1.6s",
      "animation-iteration-count": "infinite",
    });
  });

  it("selected text shows the translucent gold background", async () => {
    expect(await style("#plain", ["background-color"], "::selection")).toEqual({
      "background-color": "rgba(201, 169, 106, 0.3)",
    });
  });

  it.each([
    { width: 980, position: "static", direction: "column", foot: "none" },
    { width: 981, position: "sticky", direction: "row", foot: "block" },
  ])("at a viewport $width px wide the sidebar is $position", async ({ width, position, direction, foot }) => {
    await page.setViewportSize({ width, height: 800 });
    expect(await style(".sidebar", ["position"])).toEqual({ position });
    expect(await style(".shell", ["flex-direction"])).toEqual({ "flex-direction": direction });
    expect(await style(".sidebar .foot", ["display"])).toEqual({ display: foot });
  });
});
