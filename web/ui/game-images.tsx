// Pictures of game-data ids. Each asks the image resolver for one descriptor and shows a
// placeholder with the same classes until the URL arrives (and for good when there is nothing to
// ask for or the request fails). With `tooltip` and a known name the picture gets a tooltip;
// without it the name is its hover title, unless the picture lies inside a styled tooltip. Each is
// memoised on its (plain) properties: views hold dozens of them, tooltip and all, and re-render for
// every champion-select event.
import { useQuery } from "@tanstack/react-query";
import { memo, type ReactNode } from "react";
import { useAsset } from "../bridge/assets";
import { itemsQuery } from "../bridge/queries/items";
import { useRunes } from "../bridge/queries/runes";
import { useSummonerSpells } from "../bridge/queries/summoner-spells";
import type { AssetRequest } from "../bridge/types";
import { cn } from "./cn";
import { ItemTooltipCard } from "./item-tooltip-card";
import { RichTooltip } from "./rich-tooltip";
import { STAT_MOD_ICON_PATHS } from "./stat-mods";
import { Tooltip, TooltipContent, TooltipTrigger, useInsideTooltip } from "./tooltip";

export function ImagePlaceholder({ title, className }: { title?: string | undefined; className?: string }) {
  const inside = useInsideTooltip();
  return <div data-slot="image-placeholder" title={inside ? undefined : title} className={cn("bg-muted", className)} />;
}

interface PictureProps {
  asset: AssetRequest | undefined;
  name: string | undefined;
  className: string;
  // The tooltip around the picture; undefined shows the name as hover title instead.
  tooltip?: (picture: ReactNode) => ReactNode;
  imageClassName?: string;
}

function Picture({ asset, name, className, tooltip, imageClassName }: PictureProps) {
  const url = useAsset(asset);
  const inside = useInsideTooltip();
  if (!url) return <ImagePlaceholder title={name} className={className} />;
  const picture = (
    <img
      src={url}
      alt={name ?? ""}
      title={tooltip || inside ? undefined : name}
      className={cn(className, imageClassName)}
      draggable={false}
    />
  );
  return tooltip ? tooltip(picture) : picture;
}

const richTooltip = (title: string | undefined, description?: string | null) =>
  title ? (picture: ReactNode) => <RichTooltip title={title} description={description}>{picture}</RichTooltip> : undefined;

export interface ChampionImageProps {
  championId: number;
  name?: string;
  className?: string;
  tooltip?: boolean;
}

// The icon is scaled to 115% inside a clipping box, so that its frame is cut away.
export const ChampionImage = memo(function ChampionImage({ championId, name, className, tooltip = false }: ChampionImageProps) {
  const url = useAsset({ type: "CdChampionIcon", champion_id: championId });
  const inside = useInsideTooltip();
  const box = cn("size-14 rounded-full", className);
  if (!url) return <ImagePlaceholder title={name} className={box} />;
  const picture = (
    <span data-slot="champion-image" className={cn("inline-block overflow-hidden", box)}>
      <img
        src={url}
        alt={name ?? ""}
        title={tooltip || inside ? undefined : name}
        className="size-full scale-[1.15] object-cover"
        draggable={false}
      />
    </span>
  );
  const wrap = tooltip ? richTooltip(name) : undefined;
  return wrap ? wrap(picture) : picture;
});

export interface ItemImageProps {
  itemId: number;
  name?: string;
  className?: string;
  tooltip?: boolean;
}

export const ItemImage = memo(function ItemImage({ itemId, name, className, tooltip = false }: ItemImageProps) {
  const items = useQuery({ ...itemsQuery(), enabled: tooltip });
  const item = tooltip ? items.data?.get(itemId) : undefined;
  const shown = item?.name ?? name;
  const wrap = item
    ? (picture: ReactNode) => (
        <Tooltip>
          <TooltipTrigger asChild>{picture}</TooltipTrigger>
          <TooltipContent className="bg-accent p-3">
            <ItemTooltipCard info={item} />
          </TooltipContent>
        </Tooltip>
      )
    : tooltip
      ? richTooltip(shown)
      : undefined;
  return (
    <Picture
      asset={itemId !== 0 ? { type: "ItemIcon", item_id: itemId } : undefined}
      name={shown}
      className={cn("size-8 rounded-md object-cover", className)}
      tooltip={wrap}
    />
  );
});

export interface SummonerSpellImageProps {
  spellId: number;
  name?: string;
  className?: string;
  tooltip?: boolean;
}

export const SummonerSpellImage = memo(function SummonerSpellImage({ spellId, name, className, tooltip = false }: SummonerSpellImageProps) {
  const spell = useSummonerSpells().data?.get(spellId);
  const shown = name ?? spell?.name;
  return (
    <Picture
      asset={spell ? { type: "SummonerSpell", spell_key: spell.id } : undefined}
      name={shown}
      className={cn("size-7 rounded-sm object-cover", className)}
      tooltip={tooltip ? richTooltip(shown, spell?.description) : undefined}
    />
  );
});

export interface RuneImageProps {
  runeId: number;
  name?: string;
  className?: string;
  tooltip?: boolean;
}

export const RuneImage = memo(function RuneImage({ runeId, name, className, tooltip = false }: RuneImageProps) {
  const rune = useRunes().data?.get(runeId);
  const shown = name ?? rune?.name;
  return (
    <Picture
      asset={rune ? { type: "RuneIcon", rune_path: rune.icon.replace("perk-images/Styles/", "") } : undefined}
      name={shown}
      className={cn("size-8 rounded-full object-contain", className)}
      tooltip={tooltip ? richTooltip(shown, rune?.longDesc ?? rune?.shortDesc) : undefined}
    />
  );
});

export interface GameAssetImageProps {
  path: string | undefined;
  alt?: string;
  title?: string;
  className?: string;
}

export const GameAssetImage = memo(function GameAssetImage({ path, alt, title, className }: GameAssetImageProps) {
  return (
    <Picture
      asset={path ? { type: "CdGameAsset", path } : undefined}
      name={title ?? alt}
      className={cn("object-contain", className)}
    />
  );
});

export interface StatModImageProps {
  modId: number;
  name?: string;
  className?: string;
}

export const StatModImage = memo(function StatModImage({ modId, name, className }: StatModImageProps) {
  return (
    <GameAssetImage
      path={STAT_MOD_ICON_PATHS[modId]}
      alt={name}
      className={cn("size-7 rounded-full", className)}
    />
  );
});
