import { useCallback, useEffect, useRef, useState } from "react";

/**
 * A flag that `raise` sets for `ms` milliseconds, as for a short "done" notice. Every raise starts
 * its own timer, so the first timer to run out clears the flag; timers still running when the
 * component goes away are stopped. Once the component is gone, `raise` does nothing and returns false.
 */
export function useBriefFlag(ms: number): [boolean, () => boolean] {
  const [flag, setFlag] = useState(false);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  const mounted = useRef(false);

  useEffect(() => {
    mounted.current = true;
    const pending = timers.current;
    return () => {
      mounted.current = false;
      pending.forEach(clearTimeout);
      pending.clear();
    };
  }, []);

  const raise = useCallback(() => {
    if (!mounted.current) return false;
    setFlag(true);
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setFlag(false);
    }, ms);
    timers.current.add(timer);
    return true;
  }, [ms]);

  return [flag, raise];
}
