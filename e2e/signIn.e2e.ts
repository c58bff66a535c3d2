import type { Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { fakeApi } from "./fakeApi";
import type { Browser } from "./support/browser";
import { openWithFakeApi, type FakeApiPage } from "./support/fakeApiPage";
import { ARTIFACTS } from "./support/paths";
import { startServer, type RunningServer } from "./support/server";

let opened: FakeApiPage;
let server: RunningServer;
let browser: Browser;
let page: Page;
let pageErrors: string[];
const api = fakeApi();

beforeAll(async () => {
  opened = await openWithFakeApi(api.handler);
  ({ server, browser, page, pageErrors } = opened);
});

afterAll(() => opened?.close());

it("a new user registers, lands in the studio frame and signs out again", async () => {
  await page.goto(`${server.url}/`);
  expect(await page.title()).toBe("Velmora Studio");
  const host = await page.evaluate(() => ({
    lang: document.documentElement.lang,
    icon: /^data:image\/svg\+xml,<svg .*fill='%230A0A0B'.*fill='%23C9A96A'.*>V<\/text><\/svg>$/.test(
      document.querySelector("link[rel=icon]")?.getAttribute("href") ?? "",
    ),
    assets: [...document.querySelectorAll("script[src], link[rel=stylesheet]")].map((el) => ({
      path: new URL((el as HTMLScriptElement).src || (el as HTMLLinkElement).href).pathname.replace(/-[^./]+\./, "-#."),
      crossOrigin: el.getAttribute("crossorigin"),
    })),
  }));
  expect(host).toEqual({
    lang: "uk",
    icon: true,
    assets: [
      { path: "/assets/index-#.js", crossOrigin: "" },
      { path: "/assets/index-#.css", crossOrigin: "" },
    ],
  });

  // Signed out: the card with its tabs, and not a single request yet.
  await page.getByRole("button", { name: "Увійти" }).waitFor();
  expect(api.requests).toEqual([]);
  const looks = await page.evaluate(() => {
    const card = document.querySelector(".auth-card")!;
    return {
      page: getComputedStyle(document.body).backgroundColor,
      card: getComputedStyle(card).backgroundColor,
      cardWidth: card.getBoundingClientRect().width,
      activeTab: getComputedStyle(document.querySelector(".auth-tabs button.active")!).backgroundColor,
    };
  });
  expect(looks).toEqual({ page: "rgb(10, 10, 11)", card: "rgb(16, 16, 18)", cardWidth: 420, activeTab: "rgb(201, 169, 106)" });

  await page.getByRole("button", { name: "Реєстрація" }).click();
  await page.getByPlaceholder("Як до вас звертатися").fill("Олена");
  await page.getByPlaceholder("you@example.com").fill("olena@studio.ua");
  await page.getByPlaceholder("Мінімум 8 символів").fill("long-enough-password");
  await page.screenshot({ path: `${ARTIFACTS}sign-in.png` });
  await page.getByRole("button", { name: "Створити акаунт" }).click();

  // Signed in: the first account is the administrator, and the studio link is the current page.
  const nav = page.getByRole("navigation");
  await nav.waitFor();
  expect(await nav.getByRole("link").allTextContents()).toEqual(["Студія", "Нова обробка", "Кабінет", "Адмін"]);
  expect(await nav.getByRole("link", { name: "Студія" }).getAttribute("aria-current")).toBe("page");
  await page.getByText("42 / 120 хв").waitFor();
  await page.getByText("olena@studio.ua").waitFor();
  expect(api.requests.slice(0, 2)).toEqual(["POST /api/auth/register", "GET /api/auth/me"]);
  expect(await page.evaluate(() => localStorage.getItem("token"))).toMatch(/.{16,}/);
  await page.screenshot({ path: `${ARTIFACTS}studio-frame.png` });

  await page.getByText("Вийти").click();
  await page.getByRole("button", { name: "Увійти" }).waitFor();
  expect(await page.evaluate(() => localStorage.getItem("token"))).toBeNull();
  expect(new URL(page.url()).hash).toBe("#/");

  // The stored session is gone for good: a reload stays signed out.
  await page.reload();
  await page.getByRole("button", { name: "Увійти" }).waitFor();
  expect(pageErrors).toEqual([]);
});

it("a route typed without the fragment still loads the page from the host-page fallback", async () => {
  const deep = await browser.context.newPage();
  deep.on("pageerror", (err) => pageErrors.push(err.message));
  await deep.goto(`${server.url}/job/5`);
  await deep.getByRole("button", { name: "Увійти" }).waitFor();
  await deep.close();
  expect(pageErrors).toEqual([]);
});

it("inside the desktop shell the user picks the server, and every request goes there across origins", async () => {
  const engine = fakeApi();
  const engineServer = await startServer(engine.handler);
  try {
    const shellPage = await browser.context.newPage();
    shellPage.on("pageerror", (err) => pageErrors.push(err.message));
    await shellPage.addInitScript(() => Object.defineProperty(window, "__DESKTOP_SHELL__", { value: {} }));
    const requestsToPageOrigin = api.requests.length;
    await shellPage.goto(`${server.url}/`);

    const serverField = shellPage.getByPlaceholder("http://localhost:8790");
    expect(await serverField.inputValue()).toBe("http://localhost:8790");
    await serverField.fill(`  ${engineServer.url}/ `);
    await shellPage.getByRole("button", { name: "Реєстрація" }).click();
    await shellPage.getByPlaceholder("you@example.com").fill("admin@studio.ua");
    await shellPage.getByPlaceholder("Мінімум 8 символів").fill("long-enough-password");
    await shellPage.getByRole("button", { name: "Створити акаунт" }).click();

    await shellPage.getByRole("navigation").getByRole("link", { name: "Адмін" }).waitFor();
    expect(await shellPage.evaluate(() => localStorage.getItem("serverUrl"))).toBe(engineServer.url);
    expect(engine.requests.slice(0, 2)).toEqual(["POST /api/auth/register", "GET /api/auth/me"]);
    expect(api.requests.length).toBe(requestsToPageOrigin);
    await shellPage.close();
  } finally {
    await engineServer.close();
  }
  expect(pageErrors).toEqual([]);
});
