// The view at "/champ-select": the live champion select with its bans, the player's champion,
// its build and, in ranked drafts, the draft analysis; the automatic import runs beside them.
import { useIsFetching, useQuery } from "@tanstack/react-query";
import { useCallback, useMemo, useRef, type ReactNode } from "react";
import { useChampSelect } from "../../bridge/live-stores";
import { useChampionList } from "../../bridge/queries/champion-list";
import { championStatsQuery } from "../../bridge/queries/champion-stats";
import { buildModeOf, isChampSelectPhase, selectedChampionId, shouldShowBuild } from "../../bridge/snapshot";
import type { ChampSelectSnapshot, ChampionPageReply } from "../../bridge/types";
import type { RankId, RegionId } from "../../filters/options";
import { POSITION_TO_LANE, laneToRole } from "../../filters/roles";
import { useAutoImportSettings, useChampSelectSettings } from "../../persistence/settings";
import { track } from "../../telemetry/events";
import { AnimatedContainer } from "../../ui/animated-container";
import { Card, CardContent } from "../../ui/card";
import { useResettable } from "../../ui/use-resettable";
import { useBuildSelection } from "../champion";
import { ImportStatusBadge } from "./auto-import/import-status-badge";
import { useAutoImport } from "./auto-import/use-auto-import";
import { BannedChampionsCard } from "./banned-champions-card";
import { BuildSection } from "./build-section";
import { ChampionPreviewCard } from "./champion-preview-card";
import { DraftAnalysisPanel } from "./draft/draft-analysis-panel";
import { useScrollToBuildOnLockIn } from "./scroll-to-build";
import { useChampSelectPosition } from "./use-champ-select-position";

function statusTextOf(snapshot: ChampSelectSnapshot, championId: number): string {
  if (championId === 0) return "Waiting for pick";
  if (snapshot.pickLockedIn) return "Locked in";
  if (isChampSelectPhase(snapshot) && snapshot.canHoverChampion) return "Hovering";
  return "Selected";
}

export function ChampSelectView() {
  const snapshot = useChampSelect();
  const autoImportSettings = useAutoImportSettings();
  const { showHoverBuild } = useChampSelectSettings();
  const championList = useChampionList();

  const championId = selectedChampionId(snapshot);
  const buildMode = buildModeOf(snapshot);
  const showBuild = shouldShowBuild(snapshot, showHoverBuild);
  const [position, setPosition] = useChampSelectPosition(snapshot);
  const filterBasis = `${buildMode}:${autoImportSettings.tier}:${autoImportSettings.region}`;
  const [tier, setTier] = useResettable<RankId>(autoImportSettings.tier, filterBasis);
  const [region, setRegion] = useResettable<RegionId>(autoImportSettings.region, filterBasis);
  const role = buildMode === "ranked" ? laneToRole(position) : undefined;

  const names = useMemo(() => new Map((championList.data ?? []).map((entry) => [entry.id, entry])), [championList.data]);
  const entry = championId === 0 ? undefined : names.get(championId);
  const nameOf = useCallback((id: number) => names.get(id)?.name ?? `Champion ${id}`, [names]);

  // Asked as soon as the slug is known, also while the build is hidden, for the preview and the
  // import. Another lane's reply of the same champion stays shown until the new one arrives.
  const query = useQuery({
    ...championStatsQuery(entry?.slug, buildMode, tier, region, role),
    placeholderData: (previous: ChampionPageReply | undefined) => (previous?.champion.id === championId ? previous : undefined),
  });
  const reply = query.data;
  const { refetch } = query;
  const refetchChampion = useCallback(() => refetch(), [refetch]);
  const loading = championId !== 0 && !reply && !query.isError && (entry ? query.isFetching : championList.isPending);

  // A reply of another lane or mode that stays shown while the new one loads keeps the build
  // selection of its own lane and mode, so "Save" (and any edit of a saved page) stores what is
  // shown under the key it belongs to, never under the new lane's.
  const standIn =
    query.isPlaceholderData && reply && (reply.queue !== buildMode || (role !== undefined && reply.lane !== role)) ? reply : undefined;
  const build = useBuildSelection(
    championId || undefined,
    standIn?.queue ?? buildMode,
    standIn?.lane ?? role ?? reply?.lane ?? "",
    reply,
    standIn ? (POSITION_TO_LANE[standIn.lane] ?? "all") : position,
  );
  const autoImport = useAutoImport(reply, build.selection, position, build.spellImportPreference);

  const buildRef = useRef<HTMLElement>(null);
  const opponentFetches = useIsFetching({ queryKey: ["opponent-build", championId] });
  useScrollToBuildOnLockIn(buildRef, snapshot.pickLockedIn, showBuild && !loading && opponentFetches === 0);

  const importBadge = (
    <ImportStatusBadge
      runes={autoImport.runes}
      spells={autoImport.spells}
      automatic={autoImportSettings.enabled}
      disabled={!autoImport.canApply}
      onImport={(kinds) => {
        if (kinds.runes) {
          if (championId !== 0) track("champion.applied_to_client", { championId, source: "/champ-select" });
          autoImport.applyRunes("manual");
        }
        if (kinds.spells) autoImport.applySpells("manual");
      }}
    />
  );

  const buildSection = (enemyItems?: ReactNode) =>
    showBuild ? (
      <BuildSection
        ref={buildRef}
        buildMode={buildMode}
        gameMode={snapshot.gameMode}
        championId={championId}
        position={position}
        onPositionChange={setPosition}
        tier={tier}
        onTierChange={setTier}
        region={region}
        onRegionChange={setRegion}
        reply={reply}
        loading={loading}
        error={query.error}
        build={build}
        importBadge={importBadge}
        enemyItems={enemyItems}
      />
    ) : null;

  const drafting = isChampSelectPhase(snapshot) && buildMode === "ranked" && (snapshot.gameMode === "" || snapshot.gameMode === "CLASSIC");

  // The cards inside are no stacking contexts of their own: once the view scrolls under the sticky
  // navigation bar, the web view would composite each in a layer of its own, clipped to this
  // card's rounded corners, and every frame then costs several times as much to composite.
  return (
    <Card data-view="champ-select" className="gap-4 [&_[data-slot=card]]:isolation-auto">
      <CardContent data-slot="champ-select-view" className="flex flex-col gap-4">
        <AnimatedContainer>
          <BannedChampionsCard
            banned={snapshot.bannedChampionIds ?? []}
            mine={snapshot.myTeamBans ?? []}
            theirs={snapshot.theirTeamBans ?? []}
            nameOf={nameOf}
          />
        </AnimatedContainer>
        <ChampionPreviewCard
          championId={championId}
          listName={entry?.name}
          statusText={statusTextOf(snapshot, championId)}
          buildHidden={!showBuild}
          lockedIn={snapshot.pickLockedIn}
          position={position}
          reply={reply}
          loading={loading}
          failed={query.isError}
          retryKey={[championId, buildMode, position, tier, region].join(":")}
          refetch={refetchChampion}
        />
        <AnimatedContainer>
          {drafting ? (
            <DraftAnalysisPanel key={position} snapshot={snapshot} position={position} tier={tier} region={region}>
              {buildSection}
            </DraftAnalysisPanel>
          ) : (
            buildSection()
          )}
        </AnimatedContainer>
      </CardContent>
    </Card>
  );
}
