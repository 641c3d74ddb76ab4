// The player's champion: its summary and matchups while the build may still be hidden, or the
// invitation to choose one.
import { UserRound } from "lucide-react";
import { memo } from "react";
import type { ChampionPageReply, LaneFilterId } from "../../bridge/types";
import { laneToRole } from "../../filters/roles";
import { Card, CardContent } from "../../ui/card";
import { RetryButton, useRetryAction } from "../../ui/retry";
import { Skeleton } from "../../ui/skeleton";
import { ChampionSummary, MatchupsCard } from "../champion";

export interface ChampionPreviewCardProps {
  championId: number;
  listName: string | undefined;
  statusText: string;
  buildHidden: boolean;
  lockedIn: boolean;
  position: LaneFilterId;
  reply: ChampionPageReply | undefined;
  loading: boolean;
  failed: boolean;
  retryKey: string;
  refetch(): unknown;
}

const NOT_LOADED = "Champion details couldn’t be loaded.";
const NOT_REFRESHED = "Champion details couldn’t be refreshed.";

export const ChampionPreviewCard = memo(function ChampionPreviewCard(props: ChampionPreviewCardProps) {
  const { championId, listName, statusText, buildHidden, lockedIn, position, reply, loading, failed } = props;
  const retry = useRetryAction(props.retryKey, props.refetch);
  // A retry from nothing shows what it brings only once it ends.
  const shown = retry.holdEmpty ? undefined : reply;

  if (championId === 0) {
    return (
      <Card size="sm" role="region" aria-label="Your champion preview">
        <CardContent className="flex items-center gap-4">
          <span className="inline-flex size-14 items-center justify-center rounded-full border border-dashed border-glass-border text-muted-foreground">
            <UserRound className="size-6" aria-hidden="true" />
          </span>
          <div className="flex flex-col gap-0.5">
            <span className="text-xs text-muted-foreground">Your champion</span>
            <h2 className="text-lg font-semibold">Choose your champion</h2>
            <p className="text-sm text-muted-foreground">Hover a champion in the client or choose a suggestion.</p>
          </div>
        </CardContent>
      </Card>
    );
  }

  const name = listName ?? reply?.champion.name ?? "Selected champion";
  const message = shown ? NOT_REFRESHED : NOT_LOADED;
  return (
    <Card size="sm" role="region" aria-label="Your champion preview">
      <CardContent className="flex flex-col gap-4">
        <ChampionSummary
          champion={{ id: championId, name }}
          stats={shown?.stats}
          statusText={statusText}
          loading={loading && !retry.pending}
        />
        {buildHidden ? <p className="text-sm text-muted-foreground">Lock in to see the full build.</p> : null}
        {loading && !retry.pending ? <Skeleton aria-label="Loading champion matchups" className="h-24" /> : null}
        {failed || retry.pending ? (
          <div role="status" className="flex items-center justify-between gap-2 text-sm text-muted-foreground">
            <span>{retry.feedback ?? message}</span>
            <RetryButton pending={retry.pending} onClick={() => void retry.run(message, !shown)} label="Retry champion details" />
          </div>
        ) : null}
        {shown ? (
          <MatchupsCard
            reply={shown}
            defaultRole={laneToRole(position) ?? "all"}
            embedded
            lockedIn={lockedIn}
          />
        ) : null}
      </CardContent>
    </Card>
  );
});
