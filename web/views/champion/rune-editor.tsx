// The editable rune page: the primary tree with its keystone and three rows, the secondary tree
// with two of its rows, and the three stat-shard rows. Every pick goes through the editing rules.
import type { ReactNode } from "react";
import { useAsset } from "../../bridge/assets";
import { useRuneTrees } from "../../bridge/queries/rune-trees";
import type { ChampionPageReply, RuneInfo, RuneTreeFull } from "../../bridge/types";
import type { RuneSelection } from "../../persistence/rune-overrides";
import { track, type EventProperties } from "../../telemetry/events";
import { cn } from "../../ui/cn";
import { ImagePlaceholder, StatModImage } from "../../ui/game-images";
import { STAT_MOD_DESCRIPTIONS, STAT_MOD_NAMES } from "../../ui/stat-mods";
import { Tooltip, TooltipContent, TooltipTrigger } from "../../ui/tooltip";
import { selectionFromBuild } from "./build-selection";
import {
  STAT_SHARD_ROWS,
  pickPrimaryRune,
  pickSecondaryRune,
  pickShard,
  switchPrimaryTree,
  switchSecondaryTree,
  type ShardRow,
} from "./rune-editing";
import { TooltipCard } from "./tooltip-card";

const STYLES_PREFIX = "perk-images/Styles/";

// A rune or tree picture from the record the rune trees already carry.
function RunePicture({ rune, className }: { rune: Pick<RuneInfo, "icon">; className: string }) {
  const path = rune.icon.startsWith(STYLES_PREFIX) ? rune.icon.slice(STYLES_PREFIX.length) : rune.icon;
  const url = useAsset(path ? { type: "RuneIcon", rune_path: path } : undefined);
  if (!url) return <ImagePlaceholder className={cn("rounded-full", className)} />;
  return <img src={url} alt="" draggable={false} className={cn("rounded-full object-contain", className)} />;
}

interface PickProps {
  label: string;
  selected: boolean;
  tooltip: ReactNode;
  onPress: (() => void) | undefined;
  children: ReactNode;
}

// One icon of the editor: a button when the editor can change, dimmed when not chosen.
function Pick({ label, selected, tooltip, onPress, children }: PickProps) {
  const look = cn(
    "inline-flex shrink-0 items-center justify-center rounded-full",
    !selected && "opacity-30 grayscale",
  );
  const body = onPress ? (
    <button
      type="button"
      aria-label={label}
      aria-pressed={selected}
      data-selected={selected}
      onClick={onPress}
      className={cn(look, "outline-none hover:opacity-100 hover:grayscale-0 focus-visible:ring-[3px] focus-visible:ring-ring/40")}
    >
      {children}
    </button>
  ) : (
    <span role="img" aria-label={label} data-selected={selected} className={look}>
      {children}
    </span>
  );
  return (
    <Tooltip>
      <TooltipTrigger asChild>{body}</TooltipTrigger>
      <TooltipContent className="bg-accent p-3">{tooltip}</TooltipContent>
    </Tooltip>
  );
}

interface RowProps {
  label: string;
  tree: RuneTreeFull;
  runes: readonly RuneInfo[];
  size: string;
  gap: string;
  isSelected: (runeId: number) => boolean;
  onPick: ((runeId: number) => void) | undefined;
}

function RuneRow({ label, tree, runes, size, gap, isSelected, onPick }: RowProps) {
  return (
    <div role="group" aria-label={label} className={cn("flex items-center justify-center", gap)}>
      {runes.map((rune) => (
        <Pick
          key={rune.id}
          label={rune.name}
          selected={isSelected(rune.id)}
          onPress={onPick && (() => onPick(rune.id))}
          tooltip={
            <TooltipCard
              icon={<RunePicture rune={rune} className="size-10" />}
              title={rune.name}
              subtitle={tree.name}
              description={rune.longDesc ?? rune.shortDesc}
            />
          }
        >
          <RunePicture rune={rune} className={size} />
        </Pick>
      ))}
    </div>
  );
}

interface TreePickerProps {
  label: string;
  trees: readonly RuneTreeFull[];
  current: number;
  onPick: ((tree: RuneTreeFull) => void) | undefined;
}

function TreePicker({ label, trees, current, onPick }: TreePickerProps) {
  return (
    <div role="group" aria-label={label} className="flex items-center gap-2">
      {trees.map((tree) => (
        <Pick
          key={tree.id}
          label={tree.name}
          selected={tree.id === current}
          onPress={onPick && (() => onPick(tree))}
          tooltip={<span className="font-medium">{tree.name}</span>}
        >
          <RunePicture rune={tree} className="size-5" />
        </Pick>
      ))}
    </div>
  );
}

export interface RuneEditorProps {
  reply: ChampionPageReply;
  selection?: RuneSelection | undefined;
  onChange?: ((selection: RuneSelection) => void) | undefined;
}

export function RuneEditor({ reply, selection, onChange }: RuneEditorProps) {
  const trees = useRuneTrees().data;
  if (!trees) return null;
  const shown = selection ?? selectionFromBuild(reply);
  if (!shown.primaryStyleId || !shown.subStyleId) {
    return <p className="text-sm text-muted-foreground">Runes data unavailable for this role.</p>;
  }
  const championId = reply.champion.id;
  const primary = trees.find((tree) => tree.id === shown.primaryStyleId);
  const secondary = trees.find((tree) => tree.id === shown.subStyleId);
  // Each press sends its event and hands the next selection on.
  const press = onChange
    ? (event: string, properties: EventProperties, next: RuneSelection) => {
        track(event, { championId, ...properties });
        onChange(next);
      }
    : undefined;

  const runePress = (slot: "primary" | "secondary", tree: RuneTreeFull | undefined, rule: typeof pickPrimaryRune) =>
    press && tree ? (runeId: number) => press("champion.rune_picked", { slot, runeId }, rule(shown, tree, runeId)) : undefined;
  const treePress = (slot: "primary" | "secondary", from: number, rule: typeof switchPrimaryTree) =>
    press && ((tree: RuneTreeFull) => press("champion.tree_switched", { slot, from, to: tree.id }, rule(shown, trees, tree)));
  const onPrimaryRune = runePress("primary", primary, pickPrimaryRune);
  const onSecondaryRune = runePress("secondary", secondary, pickSecondaryRune);
  const onPrimaryTree = treePress("primary", shown.primaryStyleId, switchPrimaryTree);
  const onSecondaryTree = treePress("secondary", shown.subStyleId, switchSecondaryTree);
  const primaryPicked = (runeId: number) => runeId === shown.keystone || shown.primaryRunes.includes(runeId);
  const secondaryPicked = (runeId: number) => shown.secondaryRunes.includes(runeId);

  return (
    <div data-slot="rune-editor" className="grid gap-6 sm:grid-cols-2">
      <section aria-label="Primary" className="flex flex-col items-center gap-4">
        <h3 className="text-xs font-medium tracking-wide text-muted-foreground uppercase">Primary</h3>
        <TreePicker
          label="Primary tree"
          trees={trees.filter((tree) => tree.id !== shown.subStyleId)}
          current={shown.primaryStyleId}
          onPick={onPrimaryTree}
        />
        {primary?.slots.slice(0, 4).map((runes, row) => (
          <RuneRow
            key={row}
            label={row === 0 ? "Keystones" : `Primary row ${row}`}
            tree={primary}
            runes={runes}
            size={row === 0 ? "size-14" : "size-10"}
            gap={row === 0 ? "gap-0" : "gap-3"}
            isSelected={primaryPicked}
            onPick={onPrimaryRune}
          />
        ))}
      </section>
      <section aria-label="Secondary" className="flex flex-col items-center gap-4">
        <h3 className="text-xs font-medium tracking-wide text-muted-foreground uppercase">Secondary</h3>
        <TreePicker
          label="Secondary tree"
          trees={trees.filter((tree) => tree.id !== shown.primaryStyleId)}
          current={shown.subStyleId}
          onPick={onSecondaryTree}
        />
        {secondary?.slots.slice(1, 4).map((runes, index) => (
          <RuneRow
            key={index}
            label={`Secondary row ${index + 1}`}
            tree={secondary}
            runes={runes}
            size="size-10"
            gap="gap-3"
            isSelected={secondaryPicked}
            onPick={onSecondaryRune}
          />
        ))}
        <h4 className="mt-2 text-xs font-medium tracking-wide text-muted-foreground uppercase">Stat Mods</h4>
        {STAT_SHARD_ROWS.map((shardRow, index) => {
          const row = index as ShardRow;
          return (
            <div key={shardRow.key} role="group" aria-label={`${shardRow.label} shards`} className="flex items-center gap-3">
              {shardRow.ids.map((shardId) => {
                const name = STAT_MOD_NAMES[shardId] ?? `Shard ${shardId}`;
                return (
                  <Pick
                    key={shardId}
                    label={name}
                    selected={shown.shards[row] === shardId}
                    onPress={
                      press && (() => press("champion.shard_picked", { row, shardId }, pickShard(shown, row, shardId)))
                    }
                    tooltip={
                      <TooltipCard
                        icon={<StatModImage modId={shardId} className="size-8" />}
                        title={name}
                        description={STAT_MOD_DESCRIPTIONS[shardId]}
                      />
                    }
                  >
                    <StatModImage modId={shardId} className="size-7" />
                  </Pick>
                );
              })}
            </div>
          );
        })}
      </section>
    </div>
  );
}
