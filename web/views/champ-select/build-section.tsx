// The build of the selected champion in champion select: filters, then the build panel with the
// rune editor, spells, items and the import badge.
import { TriangleAlert } from "lucide-react";
import { forwardRef, type ReactNode } from "react";
import { errorMessage } from "../../bridge/native";
import type { BuildMode, ChampionPageReply, LaneFilterId } from "../../bridge/types";
import { LaneFilter } from "../../filters/lane-filter";
import { RankSelect, RegionSelect } from "../../filters/option-select";
import type { RankId, RegionId } from "../../filters/options";
import { AnimatedContainer } from "../../ui/animated-container";
import { Skeleton } from "../../ui/skeleton";
import { BuildActions, BuildPanel, type BuildSelection } from "../champion";

export interface BuildSectionProps {
  buildMode: BuildMode;
  gameMode: string;
  championId: number;
  position: LaneFilterId;
  onPositionChange(position: LaneFilterId): void;
  tier: RankId;
  onTierChange(tier: RankId): void;
  region: RegionId;
  onRegionChange(region: RegionId): void;
  reply: ChampionPageReply | undefined;
  loading: boolean;
  error: unknown;
  build: BuildSelection;
  importBadge: ReactNode;
  enemyItems?: ReactNode;
}

function failureText(error: unknown): string {
  if (error === null || error === undefined || error === "") return "Unknown error";
  return errorMessage(error) || "Unknown error";
}

export const BuildSection = forwardRef<HTMLElement, BuildSectionProps>(function BuildSection(props, ref) {
  const { buildMode, reply, build, position } = props;
  let body: ReactNode;
  if (props.loading) {
    body = <Skeleton aria-label="Loading champion build" className="h-[32rem]" />;
  } else if (!reply) {
    body = (
      <div role="alert" className="flex flex-col items-center gap-2 py-12 text-center">
        <TriangleAlert className="size-8 text-destructive" aria-hidden="true" />
        <div className="font-medium">No data available</div>
        <div className="text-sm text-muted-foreground">{failureText(props.error)}</div>
      </div>
    );
  } else {
    body = (
      <BuildPanel
        reply={reply}
        showSummary={false}
        showMatchups={false}
        selection={build.selection}
        onRuneChange={build.onRuneChange}
        spells={build.spells}
        onSpellsChange={build.onSpellsChange}
        hasPreferredSpells={build.preferredSpells !== undefined}
        gameMode={props.gameMode}
        spellPosition={buildMode === "aram" ? "" : position}
        enemyBuild={props.enemyItems}
        runeActions={<BuildActions build={build} action={props.importBadge} />}
      />
    );
  }
  return (
    <section ref={ref} id="champ-select-build" aria-label="Champion build" className="flex scroll-mt-4 flex-col gap-4">
      <div aria-label="Filters" role="group" className="flex flex-wrap items-center gap-2">
        {buildMode === "ranked" ? <LaneFilter value={position} onChange={props.onPositionChange} /> : null}
        <RankSelect value={props.tier} onChange={props.onTierChange} />
        <RegionSelect value={props.region} onChange={props.onRegionChange} />
      </div>
      {/* Shown only with the build, so a new champion or reply is what fades it in. */}
      <AnimatedContainer transitionKey={`${props.championId}:${reply?.updatedAt ?? ""}`}>{body}</AnimatedContainer>
    </section>
  );
});
