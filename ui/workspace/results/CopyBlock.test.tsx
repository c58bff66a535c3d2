import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CopyBlock } from "./CopyBlock";

function setClipboard(clipboard: unknown) {
  Object.defineProperty(navigator, "clipboard", { value: clipboard, configurable: true });
}

const press = () => fireEvent.click(screen.getByRole("button"));
const advance = (ms: number) => act(() => void vi.advanceTimersByTime(ms));

describe("CopyBlock", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    setClipboard(undefined);
  });

  it.each([
    { name: "a working clipboard", writeText: vi.fn(() => Promise.resolve()) },
    { name: "a refusing clipboard", writeText: vi.fn(() => Promise.reject(new Error("denied"))) },
    {
      name: "a clipboard that throws",
      writeText: vi.fn(() => {
        throw new Error("not allowed");
      }),
    },
  ])("copies the text and reads Скопійовано for 1400 ms with $name", async ({ writeText }) => {
    setClipboard({ writeText });
    render(<CopyBlock text={"Рядок один\nРядок два"} />);
    expect(screen.getByRole("button")).toHaveTextContent("Копіювати");

    press();
    expect(writeText).toHaveBeenCalledWith("Рядок один\nРядок два");
    expect(screen.getByRole("button")).toHaveTextContent("Скопійовано");
    advance(1399);
    expect(screen.getByRole("button")).toHaveTextContent("Скопійовано");
    advance(1);
    expect(screen.getByRole("button")).toHaveTextContent("Копіювати");
  });

  it("still confirms the press where no clipboard exists", () => {
    setClipboard(undefined);
    render(<CopyBlock text="x" />);
    press();
    expect(screen.getByRole("button")).toHaveTextContent("Скопійовано");
  });

  it("returns to Копіювати 1400 ms after the first of two quick presses", () => {
    setClipboard({ writeText: vi.fn(() => Promise.resolve()) });
    render(<CopyBlock text="x" />);
    press();
    advance(1000);
    press();
    advance(400);
    expect(screen.getByRole("button")).toHaveTextContent("Копіювати");
    advance(1000);
    expect(screen.getByRole("button")).toHaveTextContent("Копіювати");
  });

  it("lines digits up only when asked", () => {
    const { container, rerender } = render(<CopyBlock text="1:15 Звук" mono />);
    expect(container.querySelector(".copy-block")).toHaveStyle({ fontVariantNumeric: "tabular-nums" });
    rerender(<CopyBlock text="1:15 Звук" />);
    expect(container.querySelector(".copy-block")).not.toHaveStyle({ fontVariantNumeric: "tabular-nums" });
  });
});
