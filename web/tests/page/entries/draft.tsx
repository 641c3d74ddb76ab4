// The draft analysis over the fake bridge: the live snapshot of the fake, the filters from the
// address (rank and region also as selects), and a build section that shows what it is handed.
import "./install-fake";
import { useState } from "react";
import { createRoot } from "react-dom/client";
import "../../../ui/theme.css";
import { useChampSelect } from "../../../bridge/live-stores";
import { positionOf } from "../../../bridge/snapshot";
import type { LaneFilterId } from "../../../bridge/types";
import { RANK_OPTIONS, REGION_OPTIONS, type RankId, type RegionId } from "../../../filters/options";
import { Providers } from "../../../shell/providers";
import { DraftAnalysisPanel } from "../../../views/champ-select";
import { installDraftWorld } from "./draft-world";

installDraftWorld(window.__PRAVIK_FAKE__!, window.__PRAVIK_SCENARIO__?.answers);

const params = new URLSearchParams(location.search);

function DraftPage() {
  const snapshot = useChampSelect();
  const [tier, setTier] = useState<RankId>((params.get("tier") as RankId | null) ?? "emerald_plus");
  const [region, setRegion] = useState<RegionId>((params.get("region") as RegionId | null) ?? "global");
  const position = (params.get("position") as LaneFilterId | null) ?? positionOf(snapshot.assignedPosition);
  return (
    <main className="flex flex-col gap-4 p-4">
      <div className="flex gap-4 text-sm">
        <select aria-label="Rank" value={tier} onChange={(event) => setTier(event.target.value as RankId)}>
          {RANK_OPTIONS.map((option) => (
            <option key={option.id} value={option.id}>
              {option.label}
            </option>
          ))}
        </select>
        <select aria-label="Region" value={region} onChange={(event) => setRegion(event.target.value as RegionId)}>
          {REGION_OPTIONS.map((option) => (
            <option key={option.id} value={option.id}>
              {option.label}
            </option>
          ))}
        </select>
      </div>
      <DraftAnalysisPanel key={position} snapshot={snapshot} position={position} tier={tier} region={region}>
        {(enemyItems) => (
          <section aria-label="Build section" className="rounded-2xl border border-glass-border p-4">
            {enemyItems ?? <p>Common build only</p>}
          </section>
        )}
      </DraftAnalysisPanel>
    </main>
  );
}

createRoot(document.body).render(
  <Providers>
    <DraftPage />
  </Providers>,
);
