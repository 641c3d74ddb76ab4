// The champion's picture, name and grade beside its headline figures.
import type { ChampionFigures } from "../../bridge/types";
import { gradeColor } from "../../filters/grades";
import { cn } from "../../ui/cn";
import { ChampionImage } from "../../ui/game-images";
import { formatCount, formatFixed } from "../../ui/number-format";
import { Skeleton } from "../../ui/skeleton";
import { useFitText } from "../../ui/use-fit-text";

export interface ChampionSummaryProps {
  champion: { id: number; name: string };
  stats?: ChampionFigures | undefined;
  statusText?: string | undefined;
  loading?: boolean;
}

const rate = (value: number) => `${formatFixed(value, 2)}%`;

function Figure({ label, value }: { label: string; value: string }) {
  return (
    <div className="flex flex-col items-end">
      <span className="text-[0.65rem] tracking-wide text-muted-foreground uppercase">{label}</span>
      <span className="font-semibold tabular-nums">{value}</span>
    </div>
  );
}

function Figures({ stats }: { stats: ChampionFigures }) {
  // One line whose text shrinks from 20 px to 12 px to fit.
  const line = useFitText<HTMLDivElement>([stats], 20, 12);
  return (
    <div className="min-w-0 flex-1">
      <div ref={line} className="ml-auto flex w-fit items-end gap-5 whitespace-nowrap">
        <Figure label="Win Rate" value={rate(stats.winRate)} />
        <Figure label="Pick Rate" value={rate(stats.pickRate)} />
        <Figure label="Ban Rate" value={rate(stats.banRate)} />
        <Figure label="Rank" value={`#${stats.rank}/${stats.rankTotal}`} />
        <Figure label="Matches" value={formatCount(stats.games)} />
      </div>
    </div>
  );
}

export function ChampionSummary({ champion, stats, statusText, loading = false }: ChampionSummaryProps) {
  const grade = stats?.tierGrade;
  return (
    <section aria-label="Champion details" className="flex items-center gap-4">
      <ChampionImage championId={champion.id} name={champion.name} className="size-14 rounded-full" />
      <div className="flex min-w-0 flex-col gap-0.5">
        <h2 className="truncate text-lg font-semibold">{champion.name}</h2>
        {grade || statusText ? (
          <div className="flex items-center gap-2 text-xs text-muted-foreground">
            {grade ? <span className={cn("font-semibold", gradeColor(grade))}>{grade}</span> : null}
            {statusText ? <span>{statusText}</span> : null}
          </div>
        ) : null}
      </div>
      {stats ? (
        <Figures stats={stats} />
      ) : loading ? (
        <Skeleton aria-label="Loading champion statistics" className="ml-auto h-10 w-72" />
      ) : null}
    </section>
  );
}
