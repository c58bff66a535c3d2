import type { Usage } from "./records";

/** Width of a usage bar in percent: empty without a limit, full at or over it, unrounded. */
export function usagePercent(usage: Usage): number {
  if (!usage.minutes_limit) return 0;
  return Math.min(100, (usage.minutes_used / usage.minutes_limit) * 100);
}
