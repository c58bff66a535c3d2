import { execFile } from "node:child_process";
import { writeFile } from "node:fs/promises";
import { join } from "node:path";
import { promisify } from "node:util";

const run = promisify(execFile);

/** Where the recordings fall quiet: speech for two seconds, then two seconds of room noise, three times over. */
export const PAUSES: ReadonlyArray<{ start: number; end: number }> = [
  { start: 2, end: 4 },
  { start: 6, end: 8 },
  { start: 10, end: 12 },
];
export const RECORDING_SECONDS = 14;
const SOUND_ONLY_SECONDS = 120;

// A wavering pitch with a syllable rhythm, silenced on the pauses above over a faint noise floor;
// commas are escaped for the filter-graph parser.
const SPEECH_LIKE = [
  "0.35*sin(2*PI*(170+50*sin(2*PI*2.7*t))*t)*(0.55+0.45*sin(2*PI*4.3*t))*lt(mod(t,4),2)",
  "+0.002*(2*random(0)-1)",
].join("").replaceAll(",", "\\,");

async function ffmpeg(args: string[]): Promise<void> {
  await run("ffmpeg", ["-hide_banner", "-loglevel", "error", "-nostdin", "-y", ...args]);
}

export interface TestMedia {
  /** H.264 + AAC recording with a moving picture and the pauses of `PAUSES` */
  video: string;
  /** the same sound without a picture, for two minutes: a job that keeps one worker busy for a while */
  audio: string;
  /** bytes that no decoder reads, under a video file name */
  broken: string;
}

/** Writes a recording with the speech-like sound; `picture` adds a moving test picture as H.264. */
export async function makeRecording(file: string, seconds: number, picture: boolean): Promise<string> {
  const sound = ["-f", "lavfi", "-i", `aevalsrc=${SPEECH_LIKE}:s=48000:c=mono:d=${seconds}`];
  const audio = ["-c:a", "aac", "-b:a", "96k"];
  if (!picture) {
    await ffmpeg([...sound, ...audio, file]);
    return file;
  }
  await ffmpeg([
    "-f", "lavfi", "-i", `testsrc2=s=320x180:r=25:d=${seconds}`, ...sound,
    "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", ...audio,
    "-shortest", "-movflags", "+faststart", file,
  ]);
  return file;
}

/** Writes the test recordings into `folder` with the system's ffmpeg. */
export async function makeTestMedia(folder: string): Promise<TestMedia> {
  const broken = join(folder, "broken.mp4");
  await writeFile(broken, Buffer.from("not a recording: these bytes hold no media stream at all\n".repeat(64)));
  return {
    video: await makeRecording(join(folder, "interview.mp4"), RECORDING_SECONDS, true),
    audio: await makeRecording(join(folder, "podcast.m4a"), SOUND_ONLY_SECONDS, false),
    broken,
  };
}

/** Length in seconds of a media file, as ffprobe reads its container. */
export async function probeDuration(file: string): Promise<number> {
  const { stdout } = await run("ffprobe", ["-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file]);
  return Number(stdout.trim());
}
