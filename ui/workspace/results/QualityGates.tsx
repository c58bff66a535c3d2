import type { QualityCheck } from "../../core/records";
import { CheckRow } from "./CheckRow";

export function QualityGates({ gates }: { gates: readonly QualityCheck[] }) {
  return (
    <>
      <h2 className="section">Quality gates</h2>
      <div className="panel">
        {gates.map((gate, i) => (
          <CheckRow key={i} ok={gate.ok === true} text={gate.check} detail={gate.detail} />
        ))}
      </div>
    </>
  );
}
