import { defineConfig } from "vitest/config";

// A real browser start takes seconds; files run one at a time on the shared two cores.
export default defineConfig({
  test: {
    include: ["**/*.e2e.ts"],
    exclude: ["node_modules/**"],
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});
