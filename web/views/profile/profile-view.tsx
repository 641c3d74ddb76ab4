// One player's profile: the header and ranked cards at the left, the match history at the right.
// Every request follows the route's parameters; moving to another profile keeps the view and its
// queue filter.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { TriangleAlert, UserX } from "lucide-react";
import { useState } from "react";
import { useParams } from "react-router";
import { errorMessage } from "../../bridge/native";
import { rankedQuery } from "../../bridge/queries/ranked";
import { summonerQuery } from "../../bridge/queries/summoner";
import { Button } from "../../ui/button";
import { EmptyState } from "../../ui/empty-state";
import { DEFAULT_QUEUE_FILTER, MatchList, QueueFilterButtons, type QueueFilter } from "./match-history";
import { ProfileHeader, ProfileHeaderSkeleton } from "./profile-header";
import { FLEX_QUEUE, RankedCardSkeleton, RankedFlexCard, RankedSoloCard, SOLO_QUEUE } from "./ranked-cards";

export function SummonerProfileView() {
  const { region = "", gameName = "", tagLine = "" } = useParams();
  const [queue, setQueue] = useState<QueueFilter>(DEFAULT_QUEUE_FILTER);
  const queryClient = useQueryClient();

  const summonerOptions = summonerQuery(region, gameName, tagLine);
  const summoner = useQuery(summonerOptions);
  const puuid = summoner.data?.puuid;
  const rankedOptions = rankedQuery(region, puuid);
  const ranked = useQuery(rankedOptions);

  if (summoner.isError) {
    return (
      <EmptyState
        tone="destructive"
        icon={<TriangleAlert />}
        title="Couldn't load summoner"
        description={errorMessage(summoner.error) || "Unknown error"}
        action={
          <Button
            variant="outline"
            size="sm"
            disabled={summoner.isFetching}
            onClick={() => void queryClient.invalidateQueries({ queryKey: summonerOptions.queryKey, exact: true })}
          >
            Retry
          </Button>
        }
      />
    );
  }
  if (!summoner.isLoading && !summoner.data) {
    return (
      <EmptyState
        icon={<UserX />}
        title="Summoner not found"
        description={
          <>
            No account matches{" "}
            <strong className="text-foreground">
              {gameName}#{tagLine}
            </strong>{" "}
            on {region.toUpperCase()}.
          </>
        }
      />
    );
  }

  const entries = ranked.data ?? [];
  const solo = entries.find((entry) => entry.queueType === SOLO_QUEUE);
  const flex = entries.find((entry) => entry.queueType === FLEX_QUEUE);
  const rankedFailure = ranked.isError
    ? {
        message: errorMessage(ranked.error) || "Unknown error",
        retrying: ranked.isFetching,
        retry: () => void queryClient.invalidateQueries({ queryKey: rankedOptions.queryKey, exact: true }),
      }
    : undefined;

  return (
    <section id="stats-content" className="flex flex-col gap-4 pt-4 md:flex-row md:items-start">
      <div className="flex w-full shrink-0 flex-col gap-3 md:w-72">
        {summoner.data ? <ProfileHeader summoner={summoner.data} /> : <ProfileHeaderSkeleton />}
        {ranked.isPending ? (
          <>
            <RankedCardSkeleton tall />
            <RankedCardSkeleton />
          </>
        ) : (
          <>
            <RankedSoloCard entry={solo} failure={rankedFailure} />
            <RankedFlexCard entry={flex} failed={rankedFailure !== undefined} />
          </>
        )}
      </div>
      <div className="flex min-w-0 flex-1 flex-col gap-3">
        <QueueFilterButtons value={queue} onChange={setQueue} />
        <MatchList
          key={`${region}\n${puuid ?? ""}\n${queue}`}
          region={region}
          puuid={puuid}
          queue={queue}
          onShowAllQueues={() => setQueue(0)}
        />
      </div>
    </section>
  );
}
