import type { Me } from "../core/records";

export interface AccountPageProps {
  me: Me;
  /** The frame's session check: reads the signed-in user again. */
  refresh: () => Promise<void>;
}

export function AccountPage(_props: AccountPageProps) {
  return null;
}
