/** Reads "120 хв" as 120 and "12.7" as 12, the way a decimal integer parse stops at the first other character. */
export function leadingInteger(text: string): number | null {
  const match = /^\s*([+-]?\d+)/.exec(text);
  return match ? Number(match[1]) : null;
}
