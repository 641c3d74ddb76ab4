// The draft analysis of a ranked draft: pick suggestions, the team matchup and, once the
// player's pick is locked in and an enemy is revealed, the items against the enemy team; then
// the build section, through the render function the champ-select view hands in.
import type { ReactNode } from "react";
import { selectedChampionId } from "../../../bridge/snapshot";
import type { ChampSelectSnapshot, LaneFilterId } from "../../../bridge/types";
import type { RankId, RegionId } from "../../../filters/options";
import { EnemyItemsCard } from "../enemy-items/enemy-items-card";
import { PickSuggestionsCard } from "./pick-suggestions-card";
import { TeamMatchupCard } from "./team-matchup-card";
import { useDraftAnalysis } from "./use-draft-analysis";

export interface DraftAnalysisPanelProps {
  snapshot: ChampSelectSnapshot;
  position: LaneFilterId;
  tier: RankId;
  region: RegionId;
  // Renders the build section; called with the items against the enemy team when that card is
  // shown, else with no argument.
  children: (enemyItems?: ReactNode) => ReactNode;
}

export function DraftAnalysisPanel({ snapshot, position, tier, region, children }: DraftAnalysisPanelProps) {
  const analysis = useDraftAnalysis(snapshot, position, tier, region);
  const { champions, enemies, allies, teammates, role } = analysis;
  const championId = selectedChampionId(snapshot);
  const champion = champions.get(championId);
  const showItems = snapshot.pickLockedIn && champion !== undefined && role !== undefined && enemies.length > 0;

  return (
    <div data-slot="draft-analysis" className="flex flex-col gap-4">
      <PickSuggestionsCard
        snapshot={snapshot}
        role={role}
        suggestions={analysis.suggestions}
        teammates={teammates.length}
        enemies={enemies.length}
        loading={analysis.loading}
        fetching={analysis.fetching}
      />
      <TeamMatchupCard
        comparison={analysis.comparison}
        allies={allies}
        enemies={enemies}
        champions={champions}
        includesHover={championId !== 0 && !snapshot.pickLockedIn}
      />
      {showItems ? (
        <EnemyItemsCard
          key={`${champion.id}:${role}`}
          champion={champion}
          role={role}
          enemies={enemies}
          champions={champions}
          tier={tier}
          region={region}
          patch={analysis.patch}
          loadingDraft={analysis.loading}
        >
          {children}
        </EnemyItemsCard>
      ) : (
        children()
      )}
    </div>
  );
}
