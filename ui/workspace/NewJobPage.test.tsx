import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { Template } from "../core/records";
import { currentPath, jsonResponse, renderAt, stubFetch } from "../core/test-utils";
import { NewJobPage } from "./NewJobPage";

const TEMPLATES: Template[] = [
  { id: "shorts", name: "Shorts", tagline: "Коротко", description: "Вертикальні кліпи" },
  { id: "youtube_longform", name: "YouTube long", tagline: "Довге відео", description: "Повний монтаж" },
  { id: "podcast", name: "Подкаст", tagline: "Звук", description: "Чистий звук" },
];
const PROJECTS = [
  { id: 7, name: "Канал" },
  { id: "p-2", name: "Курс" },
];

const video = (name: string, bytes = 1500) => new File([new Uint8Array(bytes)], name, { type: "video/mp4" });

interface Sent {
  method: string;
  path: string;
  init: RequestInit;
}

type Override = (method: string, path: string) => Response | Promise<Response> | undefined;

function serve(overrides: Override = () => undefined) {
  const sent: Sent[] = [];
  stubFetch(async (method, path, init) => {
    sent.push({ method, path, init });
    const answer = await overrides(method, path);
    if (answer) return answer;
    if (path === "/api/templates") return jsonResponse(TEMPLATES);
    if (path === "/api/projects" && method === "GET") return jsonResponse(PROJECTS);
    if (path === "/api/projects") return jsonResponse({ id: 99, name: "created" });
    if (path === "/api/jobs") return jsonResponse({ jobs: [] });
    return jsonResponse({ detail: "Невідомий шлях" }, 404);
  });
  return sent;
}

async function renderForm() {
  renderAt("/new", <NewJobPage />);
  await screen.findByText("YouTube long");
  await screen.findByRole("option", { name: "Курс" });
}

const fileInput = () => document.getElementById("video-upload") as HTMLInputElement;
const dropZone = () => screen.getByText("Перетягніть відео сюди").closest("label") as HTMLElement;
const submitButton = () => screen.getByRole("button", { name: /Запустити обробку|Завантажую…/ });
const pillNames = () => Array.from(document.querySelectorAll(".file-pill")).map((p) => p.firstChild?.textContent);
const errorLine = () => document.querySelector<HTMLElement>("p.small[style*='danger']");

/** Chooses files the way a browser does, where the input's value then names the first file. */
function choose(files: File[] | null) {
  const input = fileInput();
  let value = files?.length ? `C:\\fakepath\\${files[0].name}` : "";
  Object.defineProperty(input, "value", { configurable: true, get: () => value, set: (v: string) => (value = v) });
  fireEvent.change(input, { target: { files } });
}

function formParts(sent: Sent[]): Array<[string, string]> {
  const upload = sent.find((s) => s.path === "/api/jobs" && s.method === "POST");
  expect(upload).toBeDefined();
  const form = upload!.init.body as FormData;
  return Array.from(form.entries()).map(([key, value]) => [key, value instanceof File ? `file:${value.name}` : value]);
}

const NO_FILE = "Файл не вибрано. Спробуйте перетягнути файл у зону або вибрати через кнопку.";

describe("NewJobPage files", () => {
  it("lists chosen and dropped files in order, duplicates included, and removes by position", async () => {
    serve();
    await renderForm();
    expect(fileInput()).toHaveAttribute(
      "accept",
      "video/*,audio/*,.mp4,.mov,.mkv,.webm,.avi,.m4v,.mts,.mp3,.wav,.m4a",
    );
    expect(fileInput()).toHaveAttribute("multiple");
    expect(dropZone()).toHaveAttribute("for", "video-upload");
    expect(submitButton()).toBeDisabled();

    const a = video("a.mp4", 1_500_000);
    choose([a]);
    expect(pillNames()).toEqual(["a.mp4"]);
    expect(screen.getByText("2 МБ")).toHaveClass("size");
    expect(submitButton()).toHaveTextContent(/^Запустити обробку$/);
    expect(fileInput().value).toBe("");

    choose([a, video("b.mov")]);
    fireEvent.drop(dropZone(), { dataTransfer: { files: [video("c.mkv")] } });
    expect(pillNames()).toEqual(["a.mp4", "a.mp4", "b.mov", "c.mkv"]);
    expect(submitButton()).toHaveTextContent("Запустити обробку (4)");

    fireEvent.click(screen.getAllByRole("button", { name: "✕" })[1]);
    expect(pillNames()).toEqual(["a.mp4", "b.mov", "c.mkv"]);
    expect(submitButton()).toBeEnabled();
  });

  it("marks the zone while files are dragged over it", async () => {
    serve();
    await renderForm();
    fireEvent.dragOver(dropZone());
    expect(dropZone()).toHaveClass("dropzone over");
    fireEvent.dragLeave(dropZone());
    expect(dropZone()).not.toHaveClass("over");
    fireEvent.dragOver(dropZone());
    fireEvent.drop(dropZone(), { dataTransfer: { files: [video("a.mp4")] } });
    expect(dropZone()).not.toHaveClass("over");
  });

  it.each([
    ["a drop that carries no files", () => fireEvent.drop(dropZone(), { dataTransfer: { files: [] } }), NO_FILE],
    ["an empty choice", () => choose([]), NO_FILE],
    ["a choice without a file list", () => choose(null), null],
  ])("%s adds nothing", async (_case, act, message) => {
    serve();
    await renderForm();
    act();
    expect(pillNames()).toEqual([]);
    expect(errorLine()?.textContent ?? null).toBe(message);
  });

  it("clears the error line when files are added", async () => {
    serve();
    await renderForm();
    choose([]);
    expect(errorLine()).toHaveTextContent(NO_FILE);
    choose([video("a.mp4")]);
    expect(errorLine()).toBeNull();
  });
});

describe("NewJobPage choices", () => {
  it("shows the templates in the server's order with the default one selected", async () => {
    const sent = serve();
    await renderForm();
    const cards = Array.from(document.querySelectorAll(".template-card"));
    expect(cards.map((c) => c.querySelector("h3")?.textContent)).toEqual(["Shorts", "YouTube long", "Подкаст"]);
    expect(cards.map((c) => c.className)).toEqual(["template-card", "template-card selected", "template-card"]);

    fireEvent.click(screen.getByText("Shorts"));
    expect(document.querySelector(".template-card.selected h3")).toHaveTextContent("Shorts");
    expect(sent.filter((s) => s.path === "/api/templates")).toHaveLength(1);
    expect(sent.filter((s) => s.path === "/api/projects")).toHaveLength(1);
  });

  it("offers the targets and the projects with the entry for a new one", async () => {
    serve();
    await renderForm();
    const [targets, projects] = screen.getAllByRole("combobox") as HTMLSelectElement[];
    expect(Array.from(targets.options).map((o) => [o.value, o.text])).toEqual([
      ["youtube", "YouTube"],
      ["podcast", "Подкаст"],
      ["course", "Курс / LMS"],
      ["archive", "Чистий архів"],
    ]);
    expect(Array.from(projects.options).map((o) => [o.value, o.text])).toEqual([
      ["", "Без проєкту"],
      ["7", "Канал"],
      ["p-2", "Курс"],
      ["__new__", "+ Новий проєкт…"],
    ]);
    expect(screen.queryByPlaceholderText("Наприклад: Мій YouTube-канал")).not.toBeInTheDocument();
    fireEvent.change(projects, { target: { value: "__new__" } });
    expect(screen.getByPlaceholderText("Наприклад: Мій YouTube-канал")).toBeInTheDocument();
  });

  it("keeps the form usable when templates and projects cannot be loaded", async () => {
    serve((_m, path) => (path !== "/api/jobs" ? jsonResponse({ detail: "Збій" }, 500) : undefined));
    renderAt("/new", <NewJobPage />);
    await act(async () => {});
    expect(document.querySelectorAll(".template-card")).toHaveLength(0);
    expect((screen.getAllByRole("combobox")[1] as HTMLSelectElement).options).toHaveLength(2);
    expect(errorLine()).toBeNull();
  });
});

describe("NewJobPage submission", () => {
  it("sends one multipart upload in the agreed order and returns to the dashboard", async () => {
    let finishUpload: (r: Response) => void = () => {};
    const sent = serve((method, path) =>
      path === "/api/jobs" && method === "POST" ? new Promise<Response>((r) => (finishUpload = r)) : undefined,
    );
    await renderForm();
    choose([video("a.mp4"), video("b.mp4")]);
    fireEvent.click(screen.getByText("Подкаст", { selector: "h3" }));
    fireEvent.change(screen.getByRole("textbox", { name: /Опишіть словами/ }), { target: { value: "  щільно  " } });
    fireEvent.change(screen.getAllByRole("combobox")[0], { target: { value: "course" } });
    fireEvent.change(screen.getAllByRole("combobox")[1], { target: { value: "p-2" } });
    fireEvent.change(screen.getByRole("textbox", { name: /Стиль обкладинки/ }), { target: { value: " темний " } });
    const imageInput = document.querySelector<HTMLInputElement>("input[accept='.png,.jpg,.jpeg,.webp']")!;
    fireEvent.change(imageInput, { target: { files: [new File(["x"], "old.png")] } });
    fireEvent.change(imageInput, { target: { files: [new File(["y"], "look.webp"), new File(["z"], "more.png")] } });
    expect(screen.getByText("✦ look.webp")).toBeInTheDocument();

    fireEvent.click(submitButton());
    await waitFor(() => expect(submitButton()).toHaveTextContent("Завантажую…"));
    expect(submitButton()).toBeDisabled();
    expect(sent.filter((s) => s.path === "/api/projects" && s.method === "POST")).toHaveLength(0);
    expect(formParts(sent)).toEqual([
      ["files", "file:a.mp4"],
      ["files", "file:b.mp4"],
      ["template_id", "podcast"],
      ["prompt", "  щільно  "],
      ["output_target", "course"],
      ["project_id", "p-2"],
      ["thumb_style", " темний "],
      ["style_image", "file:look.webp"],
    ]);
    expect(currentPath()).toBe("/new");

    await act(async () => finishUpload(jsonResponse({ ok: true })));
    await waitFor(() => expect(currentPath()).toBe("/"));
  });

  it("sends the default template and empty texts when nothing else is chosen", async () => {
    const sent = serve((_m, path) => (path === "/api/templates" ? jsonResponse([TEMPLATES[0]]) : undefined));
    renderAt("/new", <NewJobPage />);
    await screen.findByText("Shorts");
    expect(document.querySelector(".template-card.selected")).toBeNull();
    choose([video("a.mp4")]);
    fireEvent.click(submitButton());
    await waitFor(() => expect(currentPath()).toBe("/"));
    expect(formParts(sent)).toEqual([
      ["files", "file:a.mp4"],
      ["template_id", "youtube_longform"],
      ["prompt", ""],
      ["output_target", "youtube"],
      ["project_id", ""],
      ["thumb_style", ""],
    ]);
  });

  it.each([
    ["a typed name, trimmed", "  Мій канал  ", "Мій канал"],
    ["a blank name", "   ", "Мій проєкт"],
  ])("creates the new project from %s before the upload", async (_case, typed, created) => {
    const sent = serve();
    await renderForm();
    choose([video("a.mp4")]);
    fireEvent.change(screen.getAllByRole("combobox")[1], { target: { value: "__new__" } });
    fireEvent.change(screen.getByPlaceholderText("Наприклад: Мій YouTube-канал"), { target: { value: typed } });
    fireEvent.click(submitButton());
    await waitFor(() => expect(currentPath()).toBe("/"));

    const creation = sent.findIndex((s) => s.path === "/api/projects" && s.method === "POST");
    const upload = sent.findIndex((s) => s.path === "/api/jobs");
    expect(JSON.parse(String(sent[creation].init.body))).toEqual({ name: created });
    expect(creation).toBeLessThan(upload);
    expect(formParts(sent)).toContainEqual(["project_id", "99"]);
  });

  it.each([
    ["the project cannot be created", "/api/projects", 0],
    ["the upload fails", "/api/jobs", 1],
  ])("shows the message when %s, keeps the inputs and allows another try", async (_case, failing, uploads) => {
    const sent = serve((method, path) =>
      method === "POST" && path === failing ? jsonResponse({ detail: "Перевищено ліміт хвилин" }, 403) : undefined,
    );
    await renderForm();
    choose([video("a.mp4"), video("b.mp4")]);
    fireEvent.change(screen.getAllByRole("combobox")[1], { target: { value: "__new__" } });
    fireEvent.change(screen.getByPlaceholderText("Наприклад: Мій YouTube-канал"), { target: { value: "Канал 2" } });

    fireEvent.click(submitButton());
    await waitFor(() => expect(errorLine()).toHaveTextContent("Перевищено ліміт хвилин"));
    expect(submitButton()).toHaveTextContent("Запустити обробку (2)");
    expect(submitButton()).toBeEnabled();
    expect(pillNames()).toEqual(["a.mp4", "b.mp4"]);
    expect(screen.getByPlaceholderText("Наприклад: Мій YouTube-канал")).toHaveValue("Канал 2");
    expect(sent.filter((s) => s.path === "/api/jobs")).toHaveLength(uploads);
    expect(currentPath()).toBe("/new");

    fireEvent.click(submitButton());
    await waitFor(() => expect(sent.filter((s) => s.path === "/api/projects" && s.method === "POST")).toHaveLength(2));
  });
});
