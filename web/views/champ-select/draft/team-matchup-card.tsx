// The two drafts side by side: composition scores, damage mix and the draft estimate.
import { memo } from "react";
import type { ChampionEntry } from "../../../bridge/types";
import { Card, CardContent } from "../../../ui/card";
import { ChampionImage } from "../../../ui/game-images";
import { Tooltip, TooltipContent, TooltipTrigger } from "../../../ui/tooltip";
import type { DamageMix, DraftPick, TeamComparison, TeamSide } from "./types";

const TEAM_SIZE = 5;

const DAMAGE_PARTS = [
  { key: "physical", label: "Physical", color: "bg-damage-physical" },
  { key: "magic", label: "Magic", color: "bg-damage-magic" },
  { key: "true", label: "True", color: "bg-damage-true" },
] as const;

export function estimateText(comparison: Pick<TeamComparison, "estimate" | "complete">): string {
  if (comparison.estimate !== null) {
    return `Your team ${comparison.estimate}% · Enemy ${100 - comparison.estimate}%`;
  }
  return comparison.complete ? "Not enough matchup data yet." : "Complete both drafts to estimate.";
}

export function DamageBreakdown({ damage }: { damage: DamageMix }) {
  const { percentages } = damage;
  if (!percentages) return <p className="text-xs text-muted-foreground">Damage data unavailable.</p>;
  return (
    <div className="flex flex-col gap-1.5">
      <div role="img" aria-label="Damage breakdown" className="flex h-2 w-full overflow-hidden rounded-full bg-glass-heavy">
        {DAMAGE_PARTS.map((part) => (
          <div key={part.key} data-damage={part.key} className={part.color} style={{ width: `${percentages[part.key]}%` }} />
        ))}
      </div>
      <ul className="flex flex-wrap gap-x-3 text-xs text-muted-foreground">
        {DAMAGE_PARTS.map((part) => (
          <li key={part.key} className="flex items-center gap-1">
            <span aria-hidden="true" className={`size-2 rounded-full ${part.color}`} />
            {part.label} {Math.round(percentages[part.key])}%
          </li>
        ))}
      </ul>
      {damage.covered < damage.picked ? (
        <p className="text-xs text-muted-foreground">
          Damage data for {damage.covered}/{damage.picked} shown picks.
        </p>
      ) : null}
    </div>
  );
}

export interface TeamCompositionCardProps {
  title: string;
  picks: readonly DraftPick[];
  side: TeamSide;
  champions: ReadonlyMap<number, ChampionEntry>;
}

export function TeamCompositionCard({ title, picks, side, champions }: TeamCompositionCardProps) {
  return (
    <section aria-label={title} className="flex flex-col gap-3 rounded-2xl border border-glass-border bg-glass p-3">
      <div className="flex items-baseline justify-between gap-2">
        <h4 className="text-sm font-medium">{title}</h4>
        <Tooltip>
          <TooltipTrigger asChild>
            <span tabIndex={0} className="text-xs text-muted-foreground">
              <span className="text-base font-semibold text-foreground">
                {side.score === null ? "—" : `${side.score}/100`}
              </span>{" "}
              composition
            </span>
          </TooltipTrigger>
          <TooltipContent>
            Composition score: meta strength, normalized matchups, and damage mix. A heuristic rating out of 100, not
            a win probability.
          </TooltipContent>
        </Tooltip>
      </div>
      <div className="flex items-center gap-1.5">
        {picks.slice(0, TEAM_SIZE).map((pick) => {
          const name = champions.get(pick.championId)?.name ?? "Champion";
          return (
            <ChampionImage
              key={pick.cellId}
              championId={pick.championId}
              name={`${name} · ${pick.lane ?? "Unknown role"}`}
              className="size-9"
            />
          );
        })}
        {Array.from({ length: Math.max(0, TEAM_SIZE - picks.length) }, (_, index) => (
          <span
            key={`unrevealed-${index}`}
            role="img"
            aria-label="Unrevealed pick"
            className="size-9 rounded-full border border-dashed border-glass-border"
          />
        ))}
        <span className="ml-auto text-xs text-muted-foreground">{picks.length}/5 picks</span>
      </div>
      <DamageBreakdown damage={side.damage} />
      {side.metaCovered < picks.length ? (
        <p className="text-xs text-muted-foreground">
          Meta data for {side.metaCovered}/{picks.length} shown picks.
        </p>
      ) : null}
    </section>
  );
}

export interface TeamMatchupCardProps {
  comparison: TeamComparison;
  allies: readonly DraftPick[];
  enemies: readonly DraftPick[];
  champions: ReadonlyMap<number, ChampionEntry>;
  // The player has a champion that is not locked in.
  includesHover: boolean;
}

export const TeamMatchupCard = memo(function TeamMatchupCard({ comparison, allies, enemies, champions, includesHover }: TeamMatchupCardProps) {
  if (allies.length === 0 && enemies.length === 0) return null;
  return (
    <Card role="region" aria-label="Team matchup" size="sm" data-slot="team-matchup">
      <CardContent className="flex flex-col gap-3">
        <div className="flex items-center justify-between gap-2">
          <h3 className="text-sm font-medium">Team matchup</h3>
          {includesHover ? <span className="text-xs text-muted-foreground">Includes your hover</span> : null}
        </div>
        <p className="text-xs text-muted-foreground">
          How the current picks on both teams compare in strength and damage. This analysis updates with your
          selection.
        </p>
        <div className="@container">
          <div className="grid gap-3 @min-[480px]:grid-cols-2">
            <TeamCompositionCard title="Your team" picks={allies} side={comparison.ours} champions={champions} />
            <TeamCompositionCard title="Enemy team" picks={enemies} side={comparison.theirs} champions={champions} />
          </div>
        </div>
        <div className="flex items-center justify-between gap-2 rounded-2xl bg-glass px-3 py-2 text-sm">
          <span className="text-muted-foreground">Draft estimate</span>
          <span data-slot="draft-estimate" className="font-medium">
            {estimateText(comparison)}
          </span>
        </div>
        <p className="text-xs text-muted-foreground">
          Heuristic estimate, not a validated win probability. {Math.round(comparison.matchupCoverage * 100)}% of
          weighted champion pairings have data.
        </p>
        <details className="text-xs text-muted-foreground">
          <summary className="cursor-pointer text-foreground">How this is estimated</summary>
          <p className="mt-2">
            A matchup is your champion in a specific role facing an enemy champion in their role. Team matchup
            combines these pairings across both drafts. Composition scores combine current meta strength,
            role-specific matchups, and damage mix. Damage shares use observed average damage to champions, weighted
            by each pick’s damage output. Missing data stays unknown. Unknown roles are estimated from champion role
            popularity.
          </p>
          <p className="mt-2">
            The draft estimate requires ten picks, meta data for all picks, and at least 60% matchup coverage. It uses
            normalized win rates and matchup effects with small samples reduced in influence. It does not model player
            skill, coordination, items, runes, or every champion synergy.
          </p>
        </details>
      </CardContent>
    </Card>
  );
});
