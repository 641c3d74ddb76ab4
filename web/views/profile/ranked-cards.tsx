// The Ranked Solo and Ranked Flex cards. A failed lookup says so with a retry instead of showing
// the player as unranked.
import { RotateCcw, TriangleAlert } from "lucide-react";
import { useAsset } from "../../bridge/assets";
import type { RankedEntry } from "../../bridge/types";
import { Button } from "../../ui/button";
import { Card, CardContent, CardHeader, CardTitle } from "../../ui/card";
import { cn } from "../../ui/cn";
import { Skeleton } from "../../ui/skeleton";
import { Slider } from "../../ui/slider";
import { rankColors, rankLabel, winRatePercent } from "./format";

export const SOLO_QUEUE = "RANKED_SOLO_5x5";
export const FLEX_QUEUE = "RANKED_FLEX_SR";

export interface RankedFailure {
  message: string;
  retrying: boolean;
  retry: () => void;
}

function RankText({ entry }: { entry: RankedEntry | undefined }) {
  return (
    <span data-slot="rank-text" className={cn("font-bold", rankColors(entry?.tier).text)}>
      {entry ? rankLabel(entry.tier, entry.rank) : "Unranked"}
    </span>
  );
}

function RankedPicture({ type, tier, className }: { type: "CdRankedEmblem" | "CdRankedMiniCrest"; tier: string | undefined; className: string }) {
  const url = useAsset({ type, tier: tier ?? "unranked" });
  return url ? <img src={url} alt="" className={className} draggable={false} /> : null;
}

export function RankedSoloCard({ entry, failure }: { entry: RankedEntry | undefined; failure?: RankedFailure | undefined }) {
  return (
    <Card id="ranked-solo" size="sm">
      <CardHeader>
        <CardTitle>Ranked Solo</CardTitle>
      </CardHeader>
      <CardContent>
        {failure ? (
          <div data-slot="ranked-error" className="flex flex-col items-center gap-2 text-center">
            <TriangleAlert className="size-6 text-destructive" aria-hidden="true" />
            <div className="font-medium">Couldn't load ranked stats</div>
            <div className="text-xs break-words text-muted-foreground">{failure.message}</div>
            <Button variant="outline" size="xs" onClick={failure.retry} disabled={failure.retrying}>
              <RotateCcw className={failure.retrying ? "animate-spin" : undefined} /> Retry
            </Button>
          </div>
        ) : (
          <div className="flex items-center gap-3">
            <RankedPicture type="CdRankedEmblem" tier={entry?.tier} className="size-16 shrink-0 object-contain" />
            <div className="flex min-w-0 flex-1 flex-col gap-1.5">
              <div className="flex items-baseline justify-between gap-2">
                <RankText entry={entry} />
                <span className="text-muted-foreground">{entry ? `${entry.leaguePoints}LP` : ""}</span>
              </div>
              {entry ? (
                <>
                  <Slider
                    value={[Math.min(100, Math.max(0, entry.leaguePoints))]}
                    max={100}
                    rangeClassName={rankColors(entry.tier).bar}
                    aria-label="League points"
                    className="h-1"
                    trackClassName="h-1"
                  />
                  <div className="flex justify-between text-xs text-muted-foreground">
                    <span>{winRatePercent(entry.wins, entry.losses)}% WR</span>
                    <span>
                      {entry.wins}W - {entry.losses}L
                    </span>
                  </div>
                </>
              ) : null}
            </div>
          </div>
        )}
      </CardContent>
    </Card>
  );
}

export function RankedFlexCard({ entry, failed = false }: { entry: RankedEntry | undefined; failed?: boolean }) {
  return (
    <Card id="ranked-flex" size="sm">
      <CardContent className="flex items-center justify-between gap-2">
        <span className="inline-flex items-center gap-2 font-medium">
          <RankedPicture type="CdRankedMiniCrest" tier={entry?.tier} className="size-6 object-contain" />
          Ranked Flex
        </span>
        {failed ? <span className="text-destructive">Unavailable</span> : <RankText entry={entry} />}
      </CardContent>
    </Card>
  );
}

export function RankedCardSkeleton({ tall = false }: { tall?: boolean }) {
  return <Skeleton data-slot="ranked-skeleton" className={cn("w-full rounded-3xl", tall ? "h-36" : "h-14")} />;
}
