// The bans of both teams, with the ones the client gives no team for apart.
import { Ban } from "lucide-react";
import { Fragment, memo } from "react";
import { Card, CardContent } from "../../ui/card";
import { ChampionImage } from "../../ui/game-images";

export interface BannedChampionsCardProps {
  banned: readonly number[];
  mine: readonly number[];
  theirs: readonly number[];
  nameOf(championId: number): string;
}

function BanGroup({ label, ids, nameOf }: { label: string; ids: readonly number[]; nameOf(id: number): string }) {
  return (
    <div className="flex shrink-0 items-center gap-2">
      <span className="text-xs text-muted-foreground">{label}</span>
      {ids.length === 0 ? (
        <span role="img" aria-label="No bans" className="text-muted-foreground">
          —
        </span>
      ) : (
        <ul aria-label={`${label} bans`} className="flex items-center gap-1.5">
          {ids.map((id) => {
            const title = `${nameOf(id)} banned · ${label}`;
            return (
              <li key={id}>
                <span role="img" aria-label={title} title={title} className="relative block size-8">
                  <ChampionImage championId={id} className="size-8 opacity-75 grayscale" />
                  {/* The red stroke across the icon. */}
                  <span
                    aria-hidden="true"
                    className="pointer-events-none absolute top-1/2 left-0 h-0.5 w-full -translate-y-1/2 -rotate-45 rounded-full bg-rose-500"
                  />
                </span>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}

export const BannedChampionsCard = memo(function BannedChampionsCard({ banned, mine, theirs, nameOf }: BannedChampionsCardProps) {
  if (banned.length === 0) return null;
  const known = new Set([...mine, ...theirs]);
  const unknown = banned.filter((id) => !known.has(id));
  const groups: [string, readonly number[]][] = [
    ["Your team", mine],
    ["Enemy team", theirs],
  ];
  if (unknown.length > 0) groups.push(["Team unknown", unknown]);
  return (
    <Card size="sm" role="region" aria-label="Banned champions" className="py-3">
      {/* Sideways only: the icons' box is a little taller than the row, and a row that scrolls by
          those few pixels becomes a layer of its own that the card's rounded clip makes the web view
          composite at great cost on every frame. */}
      <CardContent className="flex items-center gap-3 overflow-x-auto overflow-y-hidden">
        <span className="flex shrink-0 items-center gap-1 text-sm font-medium">
          <Ban className="size-4" aria-hidden="true" /> Bans
        </span>
        {groups.map(([label, ids]) => (
          <Fragment key={label}>
            <span aria-hidden="true" className="h-6 w-px shrink-0 bg-glass-border" />
            <BanGroup label={label} ids={ids} nameOf={nameOf} />
          </Fragment>
        ))}
      </CardContent>
    </Card>
  );
});
