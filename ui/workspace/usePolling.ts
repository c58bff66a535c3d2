import { useEffect, useRef } from "react";

/**
 * Asks `load` at once and then every `everyMs`, whether or not the last answer came.
 * Failed requests are ignored; answers of a stopped polling (unmount or a change of
 * `restartOn`) are dropped.
 */
export function usePolling<T>(
  load: () => Promise<T>,
  everyMs: number,
  onAnswer: (value: T) => void,
  restartOn: readonly unknown[],
): void {
  const latest = useRef({ load, onAnswer });
  latest.current = { load, onAnswer };

  useEffect(() => {
    let current = true;
    const tick = () => {
      latest.current.load().then(
        (value) => {
          if (current) latest.current.onAnswer(value);
        },
        () => {},
      );
    };
    tick();
    const timer = setInterval(tick, everyMs);
    return () => {
      current = false;
      clearInterval(timer);
    };
  }, [everyMs, ...restartOn]);
}
