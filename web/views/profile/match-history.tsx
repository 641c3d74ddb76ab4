// The match history: the queue filter and the list of matches, ten a page, loaded further as the
// list's end comes into view. Failures say so with a retry; an empty history is only ever shown
// for a lookup that worked.
import { RotateCcw, Swords, TriangleAlert } from "lucide-react";
import { errorMessage } from "../../bridge/native";
import { useMatches } from "../../bridge/queries/matches";
import { useQueues } from "../../bridge/queries/queues";
import { Button } from "../../ui/button";
import { ButtonGroup } from "../../ui/button-group";
import { EmptyState } from "../../ui/empty-state";
import { MatchRow, MatchSkeleton } from "./match-row";
import { useNextPageOnView } from "./use-next-page";

// 0 is every queue, sent as no queue.
export type QueueFilter = 420 | 440 | 0;

export const DEFAULT_QUEUE_FILTER: QueueFilter = 420;

const QUEUE_FILTERS: readonly { id: QueueFilter; label: string; empty: string }[] = [
  { id: 420, label: "Ranked Solo", empty: "No Ranked Solo games yet." },
  { id: 440, label: "Ranked Flex", empty: "No Ranked Flex games yet." },
  { id: 0, label: "All", empty: "No recent matches." },
];

export function QueueFilterButtons({ value, onChange }: { value: QueueFilter; onChange: (queue: QueueFilter) => void }) {
  return (
    <ButtonGroup aria-label="Queue">
      {QUEUE_FILTERS.map((queue) => (
        <Button
          key={queue.id}
          size="xs"
          variant={queue.id === value ? "default" : "outline"}
          aria-pressed={queue.id === value}
          onClick={() => onChange(queue.id)}
        >
          {queue.label}
        </Button>
      ))}
    </ButtonGroup>
  );
}

const skeletons = (count: number) => Array.from({ length: count }, (_, i) => <MatchSkeleton key={i} />);

function Failure({ title, error, retrying, retry }: { title: string; error: unknown; retrying: boolean; retry: () => void }) {
  return (
    <EmptyState
      asCard={false}
      tone="destructive"
      icon={<TriangleAlert />}
      title={title}
      description={errorMessage(error) || "Unknown error"}
      action={
        <Button variant="outline" size="sm" onClick={retry} disabled={retrying}>
          <RotateCcw className={retrying ? "animate-spin" : undefined} /> Retry
        </Button>
      }
      className="rounded-3xl border border-dashed border-destructive/40 py-8"
    />
  );
}

export interface MatchListProps {
  // The route's region: sent to the lookups and used in the participants' links.
  region: string;
  puuid: string | undefined;
  queue: QueueFilter;
  onShowAllQueues: () => void;
}

// Mounted afresh for every player and queue, so its paging state starts with the list.
export function MatchList({ region, puuid, queue, onShowAllQueues }: MatchListProps) {
  const { matches, query, fetchNextPage, hasNextPage, isFetchingNextPage } = useMatches(region, puuid, queue === 0 ? "all" : queue);
  const queues = useQueues().data;
  const paging = useNextPageOnView({
    hasNextPage,
    isFetchingNextPage,
    fetchNextPage,
    failure: query.isFetchNextPageError ? query.errorUpdateCount : 0,
  });

  if (query.isPending) return <div className="flex flex-col gap-3">{skeletons(5)}</div>;
  if (query.data === undefined) {
    return (
      <Failure title="Couldn't load matches" error={query.error} retrying={query.isFetching} retry={() => void query.refetch()} />
    );
  }
  if (matches.length === 0) {
    const empty = QUEUE_FILTERS.find((filter) => filter.id === queue)?.empty;
    return (
      <EmptyState
        asCard={false}
        icon={<Swords />}
        title="No matches found"
        description={empty}
        action={
          queue !== 0 ? (
            <Button variant="outline" size="sm" onClick={onShowAllQueues}>
              Show all queues
            </Button>
          ) : undefined
        }
        className="rounded-3xl border border-dashed border-glass-border py-8"
      />
    );
  }
  return (
    <div data-slot="match-list" className="flex flex-col gap-3">
      {matches.map((match) => {
        const player = match.info.participants.find((participant) => participant.puuid === puuid);
        if (!player) return null;
        const queueName = queues?.get(match.info.queueId)?.description ?? match.info.gameMode;
        return (
          <MatchRow key={match.metadata.matchId} match={match} player={player} region={region} queueName={queueName} />
        );
      })}
      {isFetchingNextPage ? skeletons(3) : null}
      {query.isFetchNextPageError && !isFetchingNextPage ? (
        <Failure title="Couldn't load more matches" error={query.error} retrying={false} retry={paging.retry} />
      ) : null}
      <div ref={paging.markerRef} data-slot="matches-end" aria-hidden="true" className="h-px" />
    </div>
  );
}
