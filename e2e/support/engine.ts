import { spawn, type ChildProcess } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

/** The engine that `make build` leaves in the build folder; VELMORA_STUDIO names another one. */
export const STUDIO_PATH =
  process.env.VELMORA_STUDIO ?? fileURLToPath(new URL("../../build/studio/velmora-studio", import.meta.url));

export interface RunningEngine {
  /** e.g. "http://127.0.0.1:41234", no trailing slash */
  url: string;
  /** the engine's fresh data folder, deleted on stop */
  dataDir: string;
  /** everything the engine wrote to its standard output and error, for failure reports */
  log: () => string;
  stop: () => Promise<void>;
}

const STARTUP_DEADLINE_MS = 30_000;

function exited(child: ChildProcess): Promise<void> {
  return new Promise((done) => {
    if (child.exitCode !== null || child.signalCode !== null) done();
    else child.once("exit", () => done());
  });
}

/** Starts the real engine on a free loopback port with an empty data folder, serving `uiDir` at its root. */
export async function startEngine(uiDir: string, workers = 2): Promise<RunningEngine> {
  if (!existsSync(STUDIO_PATH)) {
    throw new Error(`${STUDIO_PATH} is missing: run "make build" first, or set VELMORA_STUDIO`);
  }
  const dataDir = await mkdtemp(join(tmpdir(), "velmora-e2e-data-"));
  const child = spawn(
    STUDIO_PATH,
    ["--host", "127.0.0.1", "--port", "0", "--data-dir", dataDir, "--ui-dir", uiDir, "--workers", String(workers)],
    { stdio: ["ignore", "pipe", "pipe"] },
  );
  let output = "";
  child.stdout.setEncoding("utf8").on("data", (chunk: string) => (output += chunk));
  child.stderr.setEncoding("utf8").on("data", (chunk: string) => (output += chunk));

  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) child.kill("SIGTERM");
    await exited(child);
    await rm(dataDir, { recursive: true, force: true });
  };

  try {
    const url = await new Promise<string>((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error("the engine did not report its address in time")), STARTUP_DEADLINE_MS);
      const look = () => {
        const found = /listening on (http:\/\/127\.0\.0\.1:\d+)\//.exec(output)?.[1];
        if (found) {
          clearTimeout(timer);
          resolve(found);
        }
      };
      child.stdout.on("data", look);
      child.once("exit", (code, signal) => {
        clearTimeout(timer);
        reject(new Error(`the engine ended at start (${code ?? signal})`));
      });
      look();
    });
    return { url, dataDir, log: () => output, stop };
  } catch (err) {
    await stop();
    throw new Error(`${(err as Error).message}:\n${output}`);
  }
}
