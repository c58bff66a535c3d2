import { useBriefFlag } from "../../core/useBriefFlag";

export interface CopyBlockProps {
  text: string;
  /** Equal-width digits, so that columns of times line up. */
  mono?: boolean;
}

const COPIED_MS = 1400;

function writeClipboard(text: string): void {
  // The clipboard may be missing or refuse outside a secure context; the label confirms the press only.
  try {
    void navigator.clipboard?.writeText(text).catch(() => {});
  } catch {
    // Some engines throw at once instead of rejecting.
  }
}

export function CopyBlock({ text, mono }: CopyBlockProps) {
  const [copied, showCopied] = useBriefFlag(COPIED_MS);

  const copy = () => {
    writeClipboard(text);
    showCopied();
  };

  return (
    <div className="copy-block" style={mono ? { fontVariantNumeric: "tabular-nums" } : undefined}>
      {text}
      <button type="button" className="copy-btn" onClick={copy}>
        {copied ? "Скопійовано" : "Копіювати"}
      </button>
    </div>
  );
}
