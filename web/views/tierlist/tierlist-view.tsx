// The tier list of one rank, region and lane as a sortable, searchable table; a row opens the
// champion's build at the same rank and region. Rank and region follow the default statistics
// filters of the settings until the player picks one here.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { RotateCcw, SearchX, TriangleAlert } from "lucide-react";
import { useMemo, useState, type KeyboardEvent, type ReactNode } from "react";
import { useNavigate } from "react-router";
import { errorMessage } from "../../bridge/native";
import { tierlistQuery } from "../../bridge/queries/tierlist";
import type { LaneFilterId, StatsRole, TierListRow } from "../../bridge/types";
import { gradeColor, tierIndexToGrade } from "../../filters/grades";
import { LaneFilter } from "../../filters/lane-filter";
import { RankSelect, RegionSelect } from "../../filters/option-select";
import type { RankId, RegionId } from "../../filters/options";
import { laneToRole, ROLE_ICONS } from "../../filters/roles";
import { useAutoImportSettings } from "../../persistence/settings";
import { track } from "../../telemetry/events";
import { Button } from "../../ui/button";
import { Card, CardContent } from "../../ui/card";
import { Input } from "../../ui/input";
import { Skeleton } from "../../ui/skeleton";
import { Table, TableBody, TableCaption, TableCell, TableHead, TableHeader, TableRow } from "../../ui/table";
import {
  DEFAULT_SORT,
  captionText,
  groupedText,
  matchingRows,
  nextSort,
  percentText,
  sortRows,
  type SortKey,
  type SortState,
} from "./rows";
import { ChampionCell, SignedDelta, SortHeader } from "./table-pieces";

interface Column {
  key: SortKey;
  label: string;
  align?: "left";
}

const COLUMNS: readonly Column[] = [
  { key: "rank", label: "#" },
  { key: "name", label: "Champion", align: "left" },
  { key: "tier", label: "Tier" },
  { key: "lane", label: "Lane" },
  { key: "winRate", label: "Win %" },
  { key: "winRateDelta", label: "Δ" },
  { key: "pickRate", label: "Pick %" },
  { key: "banRate", label: "Ban %" },
  { key: "games", label: "Games" },
];

const SKELETON_ROWS = 12;

type FilterDimension = "position" | "rank" | "region";

const reportFilter = (dimension: FilterDimension, value: string) => track("tierlist.filter_changed", { dimension, value });

export function TierListView() {
  const defaults = useAutoImportSettings();
  const [lane, setLane] = useState<LaneFilterId>("all");
  const [rankChoice, setRankChoice] = useState<RankId | null>(null);
  const [regionChoice, setRegionChoice] = useState<RegionId | null>(null);
  const [sort, setSort] = useState<SortState>(DEFAULT_SORT);
  const [search, setSearch] = useState("");
  const rank = rankChoice ?? defaults.tier;
  const region = regionChoice ?? defaults.region;

  const queryClient = useQueryClient();
  const tierlist = useQuery(tierlistQuery(rank, region, laneToRole(lane)));
  const navigate = useNavigate();

  const showLane = lane === "all";
  const columns = showLane ? COLUMNS : COLUMNS.filter((column) => column.key !== "lane");
  const rows = useMemo(
    () => sortRows(matchingRows(tierlist.data?.champions ?? [], search), sort),
    [tierlist.data, search, sort],
  );
  const caption = captionText(tierlist.data);
  const searchText = search.trim();

  const retry = () => void queryClient.invalidateQueries({ queryKey: ["lolalytics-tierlist"] });
  const open = (row: TierListRow) => void navigate(`/champion/${row.slug}/${rank}/${row.lane}/${region}`);
  const openOnEnter = (event: KeyboardEvent, row: TierListRow) => {
    if (event.key === "Enter") open(row);
  };

  const wholeRow = (content: ReactNode) => (
    <TableRow className="hover:bg-transparent">
      <TableCell colSpan={columns.length} className="py-12 whitespace-normal">
        <div className="mx-auto flex max-w-sm flex-col items-center gap-2 text-center">{content}</div>
      </TableCell>
    </TableRow>
  );

  let body: ReactNode;
  if (tierlist.isPending) {
    body = Array.from({ length: SKELETON_ROWS }, (_, i) => (
      <TableRow key={i} data-slot="tierlist-skeleton-row">
        {columns.map((column) => (
          <TableCell key={column.key}>
            <Skeleton className="h-5 w-full" />
          </TableCell>
        ))}
      </TableRow>
    ));
  } else if (tierlist.isError) {
    body = wholeRow(
      <>
        <TriangleAlert className="size-8 text-destructive" aria-hidden="true" />
        <div className="font-medium">Couldn't load tierlist</div>
        <div className="text-sm break-words text-muted-foreground">{errorMessage(tierlist.error) || "Unknown error"}</div>
        <Button variant="outline" size="sm" onClick={retry} disabled={tierlist.isFetching}>
          <RotateCcw className={tierlist.isFetching ? "animate-spin" : undefined} /> Retry
        </Button>
      </>,
    );
  } else if (rows.length === 0) {
    body = wholeRow(
      <>
        <SearchX className="size-8 text-muted-foreground" aria-hidden="true" />
        <div className="font-medium">No champions match your filters</div>
        {searchText ? (
          <>
            <div className="text-sm break-words text-muted-foreground">
              No results for “{searchText}”. Try a different name or clear the search.
            </div>
            <Button variant="outline" size="sm" onClick={() => setSearch("")}>
              Clear search
            </Button>
          </>
        ) : (
          <div className="text-sm text-muted-foreground">Try a different rank, region, or position.</div>
        )}
      </>,
    );
  } else {
    body = rows.map((row) => (
      <TableRow
        key={`${row.cid}-${row.lane}`}
        data-slot="tierlist-row"
        tabIndex={0}
        onClick={() => open(row)}
        onKeyDown={(event) => openOnEnter(event, row)}
        className="cursor-pointer outline-none focus-visible:bg-glass"
      >
        <TableCell className="text-center text-muted-foreground">{row.rank}</TableCell>
        <TableCell>
          <ChampionCell championId={row.cid} name={row.name} />
        </TableCell>
        <TierCell tier={row.tier} />
        {showLane ? <LaneCell lane={row.lane} /> : null}
        <TableCell className="text-center">{percentText(row.winRate)}</TableCell>
        <TableCell className="text-center">
          <SignedDelta value={row.winRateDelta} />
        </TableCell>
        <TableCell className="text-center">{percentText(row.pickRate)}</TableCell>
        <TableCell className="text-center">{percentText(row.banRate)}</TableCell>
        <TableCell className="text-center">{groupedText(row.games)}</TableCell>
      </TableRow>
    ));
  }

  return (
    <Card data-slot="tierlist">
      <CardContent className="flex flex-col gap-4">
        <section id="tierlist-filters" className="flex flex-wrap items-center gap-2">
          <Input
            type="search"
            placeholder="Search champion…"
            aria-label="Search champion"
            value={search}
            onChange={(event) => setSearch(event.target.value)}
            className="w-56"
          />
          <LaneFilter
            value={lane}
            onChange={(next) => {
              reportFilter("position", next);
              setLane(next);
            }}
          />
          <RankSelect
            value={rank}
            onChange={(next) => {
              reportFilter("rank", next);
              setRankChoice(next);
            }}
          />
          <RegionSelect
            value={region}
            onChange={(next) => {
              reportFilter("region", next);
              setRegionChoice(next);
            }}
          />
        </section>
        <section id="tierlist-table">
          <Table>
            {caption ? <TableCaption>{caption}</TableCaption> : null}
            <TableHeader>
              <TableRow className="hover:bg-transparent">
                {columns.map((column) => {
                  const active = sort.key === column.key;
                  return (
                    <TableHead
                      key={column.key}
                      aria-sort={active ? (sort.direction === "asc" ? "ascending" : "descending") : undefined}
                      className={column.align === "left" ? "text-left" : "text-center"}
                    >
                      <SortHeader
                        label={column.label}
                        sortKey={column.key}
                        active={active}
                        direction={sort.direction}
                        onToggle={(key) => setSort((current) => nextSort(current, key))}
                        align={column.align ?? "center"}
                      />
                    </TableHead>
                  );
                })}
              </TableRow>
            </TableHeader>
            <TableBody>{body}</TableBody>
          </Table>
        </section>
      </CardContent>
    </Card>
  );
}

function TierCell({ tier }: { tier: number }) {
  const grade = tierIndexToGrade(tier);
  return <TableCell className={`text-center font-semibold ${gradeColor(grade)}`}>{grade}</TableCell>;
}

function LaneCell({ lane }: { lane: string }) {
  const Icon = Object.hasOwn(ROLE_ICONS, lane) ? ROLE_ICONS[lane as StatsRole] : undefined;
  return (
    <TableCell className="text-center">
      {Icon ? (
        <span role="img" aria-label={lane} title={lane} className="inline-flex text-muted-foreground">
          <Icon />
        </span>
      ) : (
        <span className="text-muted-foreground">{lane.charAt(0).toUpperCase() + lane.slice(1)}</span>
      )}
    </TableCell>
  );
}
