export interface CheckRowProps {
  ok: boolean;
  text: string;
  detail?: string;
}

export function CheckRow({ ok, text, detail }: CheckRowProps) {
  return (
    <div className="check-row">
      <span className={ok ? "check-dot ok" : "check-dot bad"} />
      {text}
      {detail !== undefined && <span className="detail">{detail}</span>}
    </div>
  );
}
