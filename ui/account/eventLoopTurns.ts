import { act } from "@testing-library/react";
import { expect } from "vitest";

// Test helpers: they wait on event-loop turns, never on timers, so they work beside fake timers too.

// Node's own macrotask queue: the tests run in Node, whose types this project does not load.
declare function setImmediate(callback: () => void): unknown;

const MAX_TURNS = 100;
const QUIET_TURNS = 10;

async function oneTurn() {
  await act(async () => {
    await new Promise<void>((resolve) => setImmediate(resolve));
  });
}

/** Lets answers arrive, turn by turn, until the condition holds; fails after a bounded number of turns. */
export async function settle(condition: () => boolean) {
  for (let turn = 0; turn < MAX_TURNS && !condition(); turn++) await oneTurn();
  expect(condition()).toBe(true);
}

/** Lets every answer already on its way arrive, so that a test can check that nothing followed. */
export async function drain() {
  for (let turn = 0; turn < QUIET_TURNS; turn++) await oneTurn();
}
