import type { PublishingPackage } from "../../core/records";
import { BulletList } from "./BulletList";

function Score({ value, label }: { value: number | string; label: string }) {
  return (
    <div className="stat" style={{ textAlign: "left", padding: 0 }}>
      <div className="value">{value}</div>
      <div className="label">{label}</div>
    </div>
  );
}

export function ScoresPanel({ metadata }: { metadata: PublishingPackage }) {
  const growth = metadata.growth_notes ?? [];
  const risks = metadata.policy_risks ?? [];
  return (
    <div className="panel mt">
      <div className="row" style={{ gap: 40 }}>
        <Score value={metadata.recommendation_fit_score} label="Recommendation fit" />
        <Score value={metadata.retention_risk_score} label="Retention risk" />
      </div>
      {growth.length > 0 && (
        <>
          <hr className="hr" />
          <div className="small muted">Growth-нотатки:</div>
          <BulletList items={growth} color="#cfccc2" />
        </>
      )}
      {risks.length > 0 && (
        <>
          <hr className="hr" />
          <div className="small" style={{ color: "var(--warn)" }}>
            Policy-ризики:
          </div>
          <BulletList items={risks} color="var(--warn)" />
        </>
      )}
    </div>
  );
}
