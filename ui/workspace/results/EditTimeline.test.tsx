import { describe, expect, it } from "vitest";
import { render, screen } from "@testing-library/react";
import type { Segment } from "../../core/records";
import { EditTimeline } from "./EditTimeline";

describe("EditTimeline geometry against a 600 s source", () => {
  const cases: { name: string; segment: Segment; left: string; width: string; title: string }[] = [
    {
      name: "a 0.1 s cut keeps the minimum width",
      segment: { id: 1, start: 300, end: 300.1, label: "Клац" },
      left: "50%",
      width: "0.5%",
      title: "Клац · 5:00–5:00 (−0.1с)",
    },
    {
      name: "a 30 s cut is drawn to scale",
      segment: { id: 2, start: 60, end: 90, label: "Пауза" },
      left: "10%",
      width: "5%",
      title: "Пауза · 1:00–1:30 (−30.0с)",
    },
    {
      name: "a fractional cut rounds its length to one decimal",
      segment: { id: 3, start: 12, end: 14.55, label: "Ееее" },
      left: "2%",
      width: "0.5%",
      title: "Ееее · 0:12–0:14 (−2.6с)",
    },
    {
      name: "a restored segment says so in its tooltip",
      segment: { id: 4, start: 120, end: 150, label: "Жарт", restored: true },
      left: "20%",
      width: "5%",
      title: "Відновлено: Жарт",
    },
  ];

  it.each(cases)("$name", ({ segment, left, width, title }) => {
    render(<EditTimeline originalDuration={600} finalDuration={540} segments={[segment]} />);
    const mark = screen.getByTitle(title);
    expect(mark).toHaveClass(segment.restored ? "tl-cut restored" : "tl-cut", { exact: true });
    expect(mark.style.left).toBe(left);
    expect(mark.style.width).toBe(width);
  });

  it.each([
    { final: 1, width: "2%", time: "0:01" },
    { final: 540, width: "90%", time: "9:00" },
    { final: undefined, width: "2%", time: "0:00" },
  ])("a final length of $final s gives a bar $width wide", ({ final, width, time }) => {
    const { container } = render(<EditTimeline originalDuration={600} finalDuration={final} segments={[]} />);
    expect((container.querySelector(".tl-final") as HTMLElement).style.width).toBe(width);
    expect(container.querySelector(".tl-time.accent")).toHaveTextContent(time);
  });
});

describe("EditTimeline drawing", () => {
  it("draws restored marks after the cut ones whatever the segment order", () => {
    const { container } = render(
      <EditTimeline
        originalDuration={600}
        finalDuration={500}
        segments={[
          { id: "a", start: 1, end: 2, label: "A", restored: true },
          { id: "b", start: 3, end: 4, label: "B" },
          { id: "c", start: 5, end: 6, label: "C", restored: false },
        ]}
      />,
    );
    const marks = [...container.querySelectorAll(".tl-track .tl-cut")].map((m) => m.getAttribute("title")?.charAt(0));
    expect(marks).toEqual(["B", "C", "В"]);
    expect(container.querySelector(".tl-track .tl-base")).toBe(container.querySelector(".tl-track")?.firstElementChild);
    expect(container.querySelector(".tl-time")).toHaveTextContent("10:00");
    expect(container.querySelector(".tl-legend")).toHaveTextContent("вирізано відновлено фінальне відео");
  });

  it.each([0, undefined, null])("draws nothing for a source length of %s", (length) => {
    const { container } = render(
      <EditTimeline originalDuration={length} finalDuration={10} segments={[{ id: 1, start: 0, end: 1, label: "x" }]} />,
    );
    expect(container).toBeEmptyDOMElement();
  });
});
