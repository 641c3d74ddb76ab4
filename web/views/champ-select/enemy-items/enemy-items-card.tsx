// What the player's champion builds against the revealed enemies, across the whole team or
// against one enemy, and the compact recommendation handed to the build panel.
import { useQueries } from "@tanstack/react-query";
import { LoaderCircle } from "lucide-react";
import { useState, type ReactNode } from "react";
import { opponentBuildQuery } from "../../../bridge/queries/opponent-build";
import type { ChampionEntry, StatsRole } from "../../../bridge/types";
import { roleLabel } from "../../../filters/roles";
import { Button } from "../../../ui/button";
import { Card, CardContent } from "../../../ui/card";
import { ChampionImage } from "../../../ui/game-images";
import { RetryButton, useRetryAction } from "../../../ui/retry";
import { Skeleton } from "../../../ui/skeleton";
import type { DraftPick } from "../draft/types";
import {
  ITEM_REGION,
  aggregateEnemyItems,
  enemyItemEntries,
  replyHasOptions,
  requestOf,
  teamScopeText,
  type BaseRequest,
} from "./aggregate-enemy-items";
import { EnemyItemOption, OpponentItemSlots, RecommendedEnemyItems } from "./enemy-item-views";

export interface EnemyItemsCardProps {
  champion: ChampionEntry;
  role: StatsRole;
  enemies: readonly DraftPick[];
  champions: ReadonlyMap<number, ChampionEntry>;
  tier: string;
  region: string;
  patch: string | undefined;
  loadingDraft: boolean;
  // The build panel's render function, called with the recommended-items element.
  children: (enemyItems?: ReactNode) => ReactNode;
}

type Scope = "team" | number;

const NO_PATCH = "Current patch data is unavailable.";
const NO_REQUEST = "Enemy roles are needed to find item data.";
const REFRESH_FAILED = "Couldn’t refresh item data.";

function GlobalOnlyNotice({ onOptIn }: { onOptIn: () => void }) {
  return (
    <div className="flex flex-col items-start gap-2 text-sm">
      <p className="text-muted-foreground">Lolalytics supplies these item comparisons for Global only.</p>
      <Button size="sm" variant="outline" onClick={onOptIn}>
        View Global item data
      </Button>
    </div>
  );
}

function EmptyLine({ message, retry }: { message: string; retry?: ReactNode }) {
  return (
    <div className="flex items-center gap-2 text-sm text-muted-foreground">
      <p>{message}</p>
      {retry}
    </div>
  );
}

export function EnemyItemsCard({
  champion,
  role,
  enemies,
  champions,
  tier,
  region,
  patch,
  loadingDraft,
  children,
}: EnemyItemsCardProps) {
  // The chosen scope and the region opted in for start empty for each champion and role; the
  // opt-in holds only while the region filter keeps that value, so leaving it forgets it.
  const owner = `${champion.id}:${role}`;
  const [state, setState] = useState<{ owner: string; scope: Scope; optIn: string | null }>({
    owner,
    scope: "team",
    optIn: null,
  });
  let current = state.owner === owner ? state : { owner, scope: "team" as Scope, optIn: null };
  if (current.optIn !== null && current.optIn !== region) current = { ...current, optIn: null };
  if (current !== state) setState(current);
  const { scope: chosenScope, optIn } = current;
  const update = (patchState: Partial<{ scope: Scope; optIn: string | null }>) =>
    setState({ owner, scope: chosenScope, optIn, ...patchState });

  const allowed = region === ITEM_REGION || optIn === region;
  const base: BaseRequest = { champion, lane: role, tier, region: ITEM_REGION, patch: patch ?? "" };
  const entries = enemyItemEntries(enemies, champions);
  const queries = useQueries({
    queries: entries.map((entry) => ({
      ...opponentBuildQuery(requestOf(base, entry)),
      enabled: allowed && patch !== undefined,
    })),
  });
  const aggregation = aggregateEnemyItems(
    base,
    entries.map((entry, index) => ({ ...entry, reply: queries[index]?.data })),
  );

  const chosen = chosenScope === "team" ? -1 : entries.findIndex((entry) => entry.cellId === chosenScope);
  const team = chosen < 0;
  const scopeQueries = team ? queries : queries.slice(chosen, chosen + 1);
  const chosenReply = team ? undefined : queries[chosen]?.data;
  const hasData = team ? aggregation.slots.length > 0 : replyHasOptions(chosenReply);
  const scopeFetching = scopeQueries.some((query) => query.isFetching);
  const scopeFailed = scopeQueries.some((query) => query.isError);

  const teamScope = teamScopeText(champion.id, role, enemies, tier, region, patch);
  const refetch = (list: typeof queries) => () => Promise.all(list.map((query) => query.refetch({ cancelRefetch: false })));
  const cardRetry = useRetryAction(`${teamScope}:${team ? "team" : entries[chosen]!.cellId}`, refetch(scopeQueries));
  const teamRetry = useRetryAction(teamScope, refetch(queries));
  const optInNotice = <GlobalOnlyNotice onOptIn={() => update({ optIn: region })} />;

  const roleWord = roleLabel(role).toLowerCase();
  let body: ReactNode;
  if (!allowed) {
    body = optInNotice;
  } else if (!hasData && (scopeFetching || loadingDraft) && !cardRetry.attempted) {
    body = <Skeleton role="status" aria-label="Loading item suggestions" className="h-24 w-full" />;
  } else if (!hasData || cardRetry.holdEmpty) {
    const requests = team ? entries.length : 1;
    const message =
      patch === undefined
        ? NO_PATCH
        : requests === 0
          ? NO_REQUEST
          : (cardRetry.feedback ??
            (team ? "No item data for these enemy picks and filters yet." : "No item data for this pairing and these filters yet."));
    const retry =
      patch !== undefined && requests > 0 ? (
        <RetryButton pending={cardRetry.pending} label="Retry item builds" onClick={() => void cardRetry.run(message, true)} />
      ) : undefined;
    body = <EmptyLine message={message} retry={retry} />;
  } else {
    body = (
      <div className="flex flex-col gap-3">
        {team ? (
          <div className="@container">
            <div className="grid grid-cols-3 gap-3 @min-[680px]:grid-cols-6">
              {aggregation.slots.map((slot) => (
                <section key={slot.slot} aria-label={`Item ${slot.slot}`} className="flex flex-col gap-2">
                  <h4 className="text-xs font-medium text-muted-foreground">Item {slot.slot}</h4>
                  {slot.options.map((option, index) => (
                    <EnemyItemOption key={option.item.id} option={option} enemies={enemies.length} primary={index === 0} />
                  ))}
                </section>
              ))}
            </div>
          </div>
        ) : chosenReply ? (
          <OpponentItemSlots reply={chosenReply} />
        ) : null}
        {scopeFailed || cardRetry.pending ? (
          <EmptyLine
            message={
              cardRetry.pending
                ? "Refreshing item data…"
                : "Some item data couldn’t be refreshed. Available samples remain visible."
            }
            retry={
              <RetryButton
                pending={cardRetry.pending}
                label="Retry item builds"
                onClick={() => void cardRetry.run(REFRESH_FAILED, false)}
              />
            }
          />
        ) : null}
      </div>
    );
  }

  let recommended: ReactNode;
  if (!allowed) {
    recommended = optInNotice;
  } else if (aggregation.slots.length > 0 && !teamRetry.holdEmpty) {
    recommended = <RecommendedEnemyItems slots={aggregation.slots} />;
  } else if ((queries.some((query) => query.isFetching) || loadingDraft) && !teamRetry.attempted) {
    recommended = <Skeleton role="status" aria-label="Loading recommended items" className="h-16 w-full" />;
  } else if (patch === undefined || entries.length === 0) {
    recommended = <EmptyLine message={patch === undefined ? NO_PATCH : NO_REQUEST} />;
  } else {
    const message = "No recommended items for these enemy picks yet.";
    recommended = (
      <EmptyLine
        message={message}
        retry={
          <RetryButton
            pending={teamRetry.pending}
            label="Retry recommended items"
            onClick={() => void teamRetry.run(message, true)}
          />
        }
      />
    );
  }

  return (
    <>
      <Card role="region" aria-label="Items vs enemy team" size="sm" data-slot="enemy-items">
        <CardContent className="flex flex-col gap-3">
          <div className="flex items-center justify-between gap-2">
            <h3 className="text-sm font-medium">Items vs enemy team</h3>
            {allowed && scopeFetching && hasData ? (
              <LoaderCircle role="status" aria-label="Updating item data" className="size-4 animate-spin" />
            ) : null}
          </div>
          <p className="text-xs text-muted-foreground">
            Suggested options for {champion.name} {roleWord}, ranked across the revealed enemy picks. Inspect an enemy
            for the individual samples.
          </p>
          <div role="group" aria-label="Item build scope" className="flex flex-wrap gap-1.5">
            <Button size="xs" variant={team ? "default" : "outline"} aria-pressed={team} onClick={() => update({ scope: "team" })}>
              Whole team
            </Button>
            {enemies.map((enemy) => {
              const known = champions.get(enemy.championId);
              const name = known?.name ?? "Enemy";
              const label = enemy.lane ? roleLabel(enemy.lane) : "Unknown role";
              const selected = !team && entries[chosen]?.cellId === enemy.cellId;
              return (
                <Button
                  key={enemy.cellId}
                  size="xs"
                  variant={selected ? "default" : "outline"}
                  aria-pressed={selected}
                  aria-label={`Item builds against ${name}${enemy.lane ? ` ${label.toLowerCase()}` : ""}`}
                  title={`${name} · ${label}`}
                  disabled={!enemy.lane || !known}
                  onClick={() => update({ scope: enemy.cellId })}
                >
                  <ChampionImage championId={enemy.championId} name={name} className="size-4" />
                  {name}
                  <span className={selected ? "opacity-70" : "text-muted-foreground"}>{label}</span>
                </Button>
              );
            })}
          </div>
          {body}
          <p className="text-xs text-muted-foreground">
            {team
              ? "Team recommendation · Each slot is ranked separately by how commonly its items appear against these enemies, with less weight for small samples."
              : "These samples face one enemy, not their exact five-champion team. Later items mostly appear in longer games; higher win rate alone doesn’t make an item better."}
          </p>
        </CardContent>
      </Card>
      {children(recommended)}
    </>
  );
}
