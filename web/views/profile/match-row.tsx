// One match of the history from the looked-up player's side: queue, time and length, champion,
// figures, spells, runes and items, then both teams with links to their players' profiles.
import { memo } from "react";
import { Link } from "react-router";
import type { MatchDto, MatchParticipant } from "../../bridge/types";
import { Card } from "../../ui/card";
import { cn } from "../../ui/cn";
import { ChampionImage, ItemImage, RuneImage, SummonerSpellImage } from "../../ui/game-images";
import { Skeleton } from "../../ui/skeleton";
import { csPerMinuteText, formatDuration, kdaText, timeAgo } from "./format";

export interface MatchRowProps {
  match: MatchDto;
  // The looked-up player's own participant record of this match.
  player: MatchParticipant;
  // The region of the route, for the participants' profile links.
  region: string;
  queueName: string;
}

export const MatchRow = memo(function MatchRow({ match, player, region, queueName }: MatchRowProps) {
  const { info } = match;
  const keystone = player.perks.styles[0]?.selections[0]?.perk;
  const secondaryTree = player.perks.styles[1]?.style;
  const itemRows = [
    [player.item0, player.item1, player.item2, player.roleBoundItem],
    [player.item3, player.item4, player.item5, player.item6],
  ];
  return (
    <Card
      size="sm"
      data-slot="match-row"
      data-result={player.win ? "win" : "loss"}
      className={cn(
        // The gaps under the small card's own attribute, which sets its default gap.
        "flex-row flex-wrap items-center bg-linear-to-r to-transparent px-4 data-[size=sm]:gap-x-2.5 data-[size=sm]:gap-y-3",
        player.win ? "from-emerald-500/20" : "from-rose-500/20",
      )}
    >
      {/* Where the row is too narrow for both blocks, the participants go to a line of their own;
          nothing in either block shrinks. */}
      <div id="player" className="flex flex-wrap items-center gap-x-2.5 gap-y-2">
        <div id="game-info" className="flex w-20 shrink-0 flex-col gap-0.5 text-xs">
          <span className="font-medium">{queueName}</span>
          {info.gameEndTimestamp !== null && info.gameEndTimestamp !== undefined ? (
            <span className="text-muted-foreground">{timeAgo(info.gameEndTimestamp)}</span>
          ) : null}
          <span className="text-muted-foreground">{formatDuration(info.gameDuration)}</span>
        </div>
        <div id="champ-info" className="flex shrink-0 items-center gap-3">
          <ChampionImage championId={player.championId} name={player.championName} className="size-12 shrink-0" tooltip />
          <div id="player-stats" className="flex w-20 shrink-0 flex-col gap-0.5 text-xs">
            <span className="text-sm font-semibold">
              {player.kills} / {player.deaths} / {player.assists}
            </span>
            <span className="text-muted-foreground">{kdaText(player.kills, player.deaths, player.assists)}</span>
            <span className="text-muted-foreground">{player.totalMinionsKilled} CS</span>
            <span className="text-muted-foreground">{csPerMinuteText(player.totalMinionsKilled, info.gameDuration)}</span>
          </div>
        </div>
        <div id="summoner-spells" className="flex shrink-0 flex-col gap-1">
          <SummonerSpellImage spellId={player.summoner1Id} className="size-6 shrink-0" tooltip />
          <SummonerSpellImage spellId={player.summoner2Id} className="size-6 shrink-0" tooltip />
        </div>
        <div id="runes" className="flex w-7 shrink-0 flex-col items-center gap-1">
          {keystone !== undefined ? <RuneImage runeId={keystone} className="size-7 shrink-0" tooltip /> : null}
          {secondaryTree !== undefined ? <RuneImage runeId={secondaryTree} className="size-5 shrink-0" tooltip /> : null}
        </div>
        <div id="items" className="flex shrink-0 flex-col gap-1">
          {itemRows.map((row, i) => (
            <div key={i} className="flex gap-1">
              {row.map((itemId, slot) => (
                <ItemImage key={slot} itemId={itemId} className="size-7 shrink-0" tooltip />
              ))}
            </div>
          ))}
        </div>
      </div>
      <div id="participants" className="flex shrink-0 grow basis-51 gap-3 text-xs">
        {[100, 200].map((teamId) => (
          <div key={teamId} id={teamId === 100 ? "team-1" : "team-2"} className="flex max-w-48 min-w-0 grow basis-24 flex-col gap-0.5">
            {info.participants
              .filter((participant) => participant.teamId === teamId)
              .map((participant, i) => (
                <MatchParticipantLink
                  key={`${participant.puuid}-${i}`}
                  participant={participant}
                  region={region}
                  own={participant.puuid === player.puuid}
                />
              ))}
          </div>
        ))}
      </div>
    </Card>
  );
});

export interface MatchParticipantLinkProps {
  participant: MatchParticipant;
  region: string;
  own: boolean;
}

// The name parts go into the path as they are; the router decodes what it can.
export const MatchParticipantLink = memo(function MatchParticipantLink({ participant, region, own }: MatchParticipantLinkProps) {
  const { riotIdGameName: gameName, riotIdTagline: tagLine } = participant;
  const content = (
    <>
      <ChampionImage championId={participant.championId} name={participant.championName} className="size-4 shrink-0" />
      <span className="truncate">{gameName}</span>
    </>
  );
  const className = cn(
    "flex min-w-0 items-center gap-1.5",
    own ? "font-medium text-foreground" : "text-muted-foreground",
  );
  // A player without a Riot ID has no profile to open.
  if (gameName === "" || tagLine === "") return <span className={className}>{content}</span>;
  return (
    <Link to={`/summoner-profile/${region}/${gameName}/${tagLine}`} className={cn(className, "hover:text-foreground")}>
      {content}
    </Link>
  );
});

export function MatchSkeleton() {
  return <Skeleton data-slot="match-skeleton" className="h-28 w-full rounded-3xl" />;
}
