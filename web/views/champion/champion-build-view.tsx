// The view at "/champion/:slug/:tier?/:lane?/:region?": one champion's build for a build mode,
// lane, rank and region, with the player's rune and spell choices and the import into the client.
import { useQuery } from "@tanstack/react-query";
import { TriangleAlert } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useParams } from "react-router";
import { toast } from "sonner";
import { invokeReported } from "../../bridge/commands";
import { useChampSelect, useLcuConnected } from "../../bridge/live-stores";
import { errorMessage } from "../../bridge/native";
import { championStatsQuery } from "../../bridge/queries/champion-stats";
import { isChampSelectPhase } from "../../bridge/snapshot";
import type { BuildMode, ChampionPageReply, LaneFilterId } from "../../bridge/types";
import { LaneFilter } from "../../filters/lane-filter";
import { BuildModeSelect, RankSelect, RegionSelect } from "../../filters/option-select";
import type { RankId, RegionId } from "../../filters/options";
import { POSITION_TO_LANE, laneToRole } from "../../filters/roles";
import { useAutoImportSettings } from "../../persistence/settings";
import { track } from "../../telemetry/events";
import { AnimatedContainer } from "../../ui/animated-container";
import { Card, CardContent } from "../../ui/card";
import { Skeleton } from "../../ui/skeleton";
import { BuildPanel } from "./build-panel";
import { hasRuneData } from "./build-selection";
import { importSummonerSpells, runePageArgs, runePageResultOf, type SpellImportResult } from "./client-import";
import { IMPORT_ERROR_MS, IMPORT_OK_MS, ImportButton, type ImportState } from "./import-button";
import { CustomSetupBadge, SaveToggle } from "./selection-controls";
import { useBuildSelection, type BuildSelection } from "./use-build-selection";

export const CHAMPION_ROUTE = "/champion/:slug/:tier?/:lane?/:region?";

// A client position or statistics role as a lane filter id; "all" for none or an unknown one.
const laneOf = (lane: string | undefined): LaneFilterId => (lane && POSITION_TO_LANE[lane]) || "all";

interface RouteState {
  routeKey: string;
  position: LaneFilterId;
  laneChosen: boolean;
}

// The timed import flow of the import button.
function useImportFlow(reply: ChampionPageReply | undefined, build: BuildSelection, position: LaneFilterId) {
  const [state, setState] = useState<ImportState>("idle");
  const snapshot = useChampSelect();
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);

  const settle = (next: ImportState, ms: number) => {
    setState(next);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setState("idle"), ms);
  };

  const start = async () => {
    const { selection, spellImportPreference } = build;
    if (!reply || !selection) return;
    track("champion.applied_to_client", { championId: reply.champion.id, source: "/champion" });
    clearTimeout(timer.current);
    setState("pending");
    const spells: Promise<SpellImportResult | undefined> =
      isChampSelectPhase(snapshot) && spellImportPreference
        ? importSummonerSpells(reply, position, snapshot.spell1Id, snapshot.spell2Id, spellImportPreference)
        : Promise.resolve(undefined);
    const runes = invokeReported("lcu_apply_rune_page", { args: runePageArgs(reply, selection) });
    const [runeOutcome, spellOutcome] = await Promise.all([runes.then((result) => runePageResultOf(result.status), () => undefined), spells]);
    // A failed rune page has been reported by the call itself.
    if (!runeOutcome) return settle("error", IMPORT_ERROR_MS);
    if (runeOutcome.kind === "no-free-slot") {
      toast.error("No free rune page slot", { description: "Delete a rune page in the League client, then apply again." });
      return settle("error", IMPORT_ERROR_MS);
    }
    if (spellOutcome?.kind === "error") {
      toast.error("Runes imported, but spell import failed", { description: spellOutcome.message });
      return settle("error", IMPORT_ERROR_MS);
    }
    settle("ok", IMPORT_OK_MS);
  };

  return { state, start: () => void start() };
}

function failureText(error: unknown): string {
  if (error === null || error === undefined || error === "") return "Unknown error";
  return errorMessage(error);
}

export function ChampionBuildView() {
  const params = useParams();
  const slug = params.slug;
  const routeLane = params.lane;
  const routeKey = `${slug ?? ""}:${routeLane ?? ""}`;
  const settings = useAutoImportSettings();
  const connected = useLcuConnected();

  const [buildMode, setBuildMode] = useState<BuildMode>("ranked");
  const [tier, setTier] = useState<string | undefined>(params.tier);
  const [region, setRegion] = useState<string | undefined>(params.region);
  const [route, setRoute] = useState<RouteState>(() => ({ routeKey, position: laneOf(routeLane), laneChosen: routeLane !== undefined }));
  // A new slug or lane starts the position afresh before anything is requested with the old one.
  let current = route;
  if (current.routeKey !== routeKey) {
    current = { routeKey, position: laneOf(routeLane), laneChosen: routeLane !== undefined };
    setRoute(current);
  }

  useEffect(() => {
    track("champion.viewed", {
      slug: params.slug ?? null,
      tier: params.tier ?? null,
      lane: params.lane ?? null,
      region: params.region ?? null,
    });
  }, [params.slug, params.tier, params.lane, params.region]);

  const ranked = buildMode === "ranked";
  const sentLane = ranked && current.laneChosen ? laneToRole(current.position) : undefined;
  const query = useQuery({
    ...championStatsQuery(slug, buildMode, tier ?? settings.tier, region ?? settings.region, sentLane),
    enabled: Boolean(slug) && current.routeKey === routeKey,
  });
  const reply = query.data;

  // Without a chosen lane the service picks one; the lane filter shows it, and nothing is asked again.
  if (ranked && !current.laneChosen && reply?.lane) {
    const adopted = laneOf(reply.lane);
    if (adopted !== current.position) {
      current = { ...current, position: adopted };
      setRoute(current);
    }
  }
  const { position } = current;

  const role = sentLane ?? reply?.lane ?? "";
  const build = useBuildSelection(reply?.champion.id, buildMode, role, reply);
  const importFlow = useImportFlow(reply, build, position);

  const detail = query.isPending ? (
    <div className="flex flex-col gap-4" aria-label="Loading champion build">
      <Skeleton className="h-20" />
      <Skeleton className="h-96" />
    </div>
  ) : !reply ? (
    <div role="alert" className="flex flex-col items-center gap-2 py-12 text-center">
      <TriangleAlert className="size-8 text-destructive" aria-hidden="true" />
      <div className="font-medium">No data available</div>
      <div className="text-sm text-muted-foreground">{failureText(query.error)}</div>
    </div>
  ) : (
    <BuildPanel
      reply={reply}
      defaultMatchupRole={laneToRole(position) ?? "all"}
      selection={build.selection}
      onRuneChange={build.onRuneChange}
      spells={build.spells}
      onSpellsChange={build.onSpellsChange}
      hasPreferredSpells={build.preferredSpells !== undefined}
      spellPosition={ranked ? position : ""}
      runeActions={
        <div role="group" aria-label="Build configuration and imports" className="flex flex-wrap items-center gap-2">
          {build.isCustom ? (
            <CustomSetupBadge remembered={build.remembered} onReset={build.resetToDefault} disabled={!build.selection} />
          ) : null}
          <div className="ml-auto flex items-center gap-1">
            {connected ? (
              <ImportButton state={importFlow.state} onClick={importFlow.start} disabled={!hasRuneData(build.selection)} />
            ) : null}
            <SaveToggle remembered={build.remembered} onToggle={build.toggleRemember} disabled={!build.selection} />
          </div>
        </div>
      }
    />
  );

  return (
    <Card data-view="champion" className="gap-4">
      <CardContent className="flex flex-col gap-4">
        <section id="filters" aria-label="Filters" className="flex flex-wrap items-center gap-2">
          <BuildModeSelect value={buildMode} onChange={setBuildMode} />
          {ranked ? (
            <LaneFilter
              value={position}
              onChange={(lane) => setRoute({ ...current, position: lane, laneChosen: true })}
            />
          ) : null}
          <RankSelect value={(tier ?? settings.tier) as RankId} onChange={setTier} />
          <RegionSelect value={(region ?? settings.region) as RegionId} onChange={setRegion} />
        </section>
        <section id="champion-detail" aria-label="Champion build">
          <AnimatedContainer>{detail}</AnimatedContainer>
        </section>
      </CardContent>
    </Card>
  );
}
