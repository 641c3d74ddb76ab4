// Eight champions to pick for the player's role; a click hovers one in the League client.
import { LoaderCircle } from "lucide-react";
import { memo, useCallback, useRef, useState } from "react";
import { invoke } from "../../../bridge/commands";
import { errorMessage } from "../../../bridge/native";
import { selectedChampionId } from "../../../bridge/snapshot";
import type { ChampSelectSnapshot, StatsRole } from "../../../bridge/types";
import { ROLE_ICONS, roleLabel } from "../../../filters/roles";
import { Card, CardContent } from "../../../ui/card";
import { cn } from "../../../ui/cn";
import { ChampionImage } from "../../../ui/game-images";
import { Skeleton } from "../../../ui/skeleton";
import { Tooltip, TooltipContent, TooltipTrigger } from "../../../ui/tooltip";
import { useLockInDisclosure } from "../../../ui/use-lock-in-disclosure";
import { AnimatedList, CollapsibleSection } from "../../champion";
import { formatDelta } from "./format";
import { suggestionLabel, suggestionTooltip, suggestionsSubtitle } from "./suggestion-text";
import type { PickSuggestion } from "./types";

export interface PickSuggestionsCardProps {
  snapshot: ChampSelectSnapshot;
  role: StatsRole | undefined;
  suggestions: readonly PickSuggestion[];
  teammates: number;
  enemies: number;
  loading: boolean;
  fetching: boolean;
}

// One hover at a time: the flag is set before the call, so a second click in the same moment
// does nothing. The last failure stays until the next attempt.
function useHoverChampion(canHover: boolean) {
  const inFlight = useRef(false);
  const allowed = useRef(canHover);
  allowed.current = canHover;
  const [hovering, setHovering] = useState<number | null>(null);
  const [error, setError] = useState<string | null>(null);
  // The same function across renders, so that the suggestion buttons need not render again.
  const hover = useCallback(async (championId: number) => {
    if (inFlight.current || !allowed.current) return;
    inFlight.current = true;
    setError(null);
    setHovering(championId);
    try {
      await invoke("lcu_hover_champion", { championId });
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      inFlight.current = false;
      setHovering(null);
    }
  }, []);
  return { hovering, error, hover };
}

const deltaTone = (value: number | null) =>
  value === null ? "text-muted-foreground" : value >= 0 ? "text-emerald-400" : "text-amber-400";

function Delta({ label, value }: { label: string; value: number | null }) {
  return (
    <span className={deltaTone(value)}>
      {label} {formatDelta(value)}
    </span>
  );
}

interface SuggestionButtonProps {
  suggestion: PickSuggestion;
  role: StatsRole;
  pressed: boolean;
  busy: boolean;
  disabled: boolean;
  onHover: (championId: number) => void;
}

const SuggestionButton = memo(function SuggestionButton({ suggestion, role, pressed, busy, disabled, onHover }: SuggestionButtonProps) {
  const { champion, played } = suggestion;
  const RoleIcon = ROLE_ICONS[role];
  const roleWord = roleLabel(role).toLowerCase();
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <button
          type="button"
          data-slot="pick-suggestion"
          aria-label={suggestionLabel(suggestion, role)}
          aria-pressed={pressed}
          aria-busy={busy}
          disabled={disabled}
          onClick={() => onHover(champion.id)}
          className={cn(
            "flex w-full flex-col items-center gap-1 rounded-2xl border border-glass-border bg-glass p-2 text-center text-xs outline-none hover:bg-glass-heavy focus-visible:ring-[3px] focus-visible:ring-ring/30 disabled:pointer-events-none disabled:opacity-50",
            pressed && "border-primary bg-glass-heavy",
            busy && "animate-pulse",
          )}
        >
          <span className="relative">
            <ChampionImage championId={champion.id} name={champion.name} className="size-12" />
            <RoleIcon className="absolute -right-1 -bottom-1 size-4 rounded-full bg-background p-0.5" />
            {played ? (
              <span
                role="img"
                aria-label="In your champion pool"
                title={`${played.games} recent games in ${roleWord}`}
                className="absolute -top-1 -right-1 size-3 rounded-full border border-background bg-primary"
              />
            ) : null}
          </span>
          <span className="w-full truncate font-medium">{champion.name}</span>
          <span>
            <span className="font-semibold">{Math.round(suggestion.score)}</span> score
          </span>
          {suggestion.teammates > 0 ? <Delta label="Team" value={suggestion.synergyDelta} /> : null}
          {suggestion.opponents > 0 ? <Delta label="Enemy" value={suggestion.matchupDelta} /> : null}
          {suggestion.teammates === 0 && suggestion.opponents === 0 ? (
            <span className="text-muted-foreground">Meta only</span>
          ) : null}
          {played ? <span className="text-muted-foreground">You: {played.games} games</span> : null}
        </button>
      </TooltipTrigger>
      <TooltipContent>{suggestionTooltip(suggestion)}</TooltipContent>
    </Tooltip>
  );
});

export const PickSuggestionsCard = memo(function PickSuggestionsCard({
  snapshot,
  role,
  suggestions,
  teammates,
  enemies,
  loading,
  fetching,
}: PickSuggestionsCardProps) {
  const disclosure = useLockInDisclosure(snapshot.pickLockedIn);
  const { hovering, error, hover } = useHoverChampion(snapshot.canHoverChampion);
  const current = selectedChampionId(snapshot);

  const body =
    suggestions.length > 0 && role ? (
      <div className="@container">
        <AnimatedList
          keys={suggestions.map((suggestion) => String(suggestion.champion.id))}
          className="grid grid-cols-4 gap-2 @min-[560px]:grid-cols-8"
        >
          {suggestions.map((suggestion) => (
            <SuggestionButton
              key={suggestion.champion.id}
              suggestion={suggestion}
              role={role}
              pressed={suggestion.champion.id === current}
              busy={suggestion.champion.id === hovering}
              disabled={!snapshot.canHoverChampion}
              onHover={hover}
            />
          ))}
        </AnimatedList>
      </div>
    ) : loading ? (
      <Skeleton role="status" aria-label="Loading pick suggestions" className="h-28 w-full" />
    ) : (
      <p className="text-sm text-muted-foreground">
        {Array.isArray(snapshot.pickableChampionIds) && snapshot.pickableChampionIds.length === 0
          ? "No champions are currently available to select."
          : "No recommendations available for these filters."}
      </p>
    );

  return (
    <Card role="region" aria-label="Pick suggestions" size="sm" data-slot="pick-suggestions">
      <CardContent className="flex flex-col gap-3">
        <CollapsibleSection
          title="Pick suggestions"
          label="Pick suggestions"
          open={disclosure.open}
          onOpenChange={disclosure.onOpenChange}
          accessory={
            fetching ? (
              <LoaderCircle role="status" aria-label="Updating draft recommendations" className="size-4 animate-spin" />
            ) : null
          }
        >
          <div className="flex flex-col gap-3 pt-2">
            <p className="text-xs text-muted-foreground">{suggestionsSubtitle(role, teammates, enemies)}</p>
            {body}
            {error !== null ? (
              <p role="alert" className="text-xs text-destructive">
                Couldn’t select champion: {error}
              </p>
            ) : null}
            {suggestions.length > 0 ? (
              <p className="text-xs text-muted-foreground">
                Scores balance meta strength, teammate synergy and enemy matchups; familiar champions get a small
                preference. {snapshot.pickLockedIn ? "Your champion is locked in." : "Select a champion to hover it in the client."}
              </p>
            ) : null}
          </div>
        </CollapsibleSection>
      </CardContent>
    </Card>
  );
});
