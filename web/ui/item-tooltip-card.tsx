import { useAsset } from "../bridge/assets";
import type { ItemRecord } from "../bridge/queries/items";
import { itemDescriptionHtml, parseItemStats } from "./item-stats";
import { formatCount } from "./number-format";

// The item's picture, name and price, its stat lines, then the sanitised description body.
export function ItemTooltipCard({ info }: { info: ItemRecord }) {
  const icon = useAsset({ type: "ItemIcon", item_id: info.id });
  const stats = parseItemStats(info.description);
  const body = itemDescriptionHtml(info.description);
  const showPrice = info.purchasable && info.goldTotal > 0;
  return (
    <div data-slot="item-tooltip-card" className="flex w-72 flex-col gap-3">
      <div className="flex items-center gap-3">
        {icon ? <img src={icon} alt="" className="size-10 shrink-0 rounded-md" /> : null}
        <div className="flex min-w-0 items-baseline gap-2">
          <span className="truncate text-sm font-semibold text-secondary-foreground">{info.name}</span>
          {showPrice ? (
            <span data-slot="item-price" className="shrink-0 text-xs text-item-gold">
              {formatCount(info.goldTotal)}g
            </span>
          ) : null}
        </div>
      </div>
      {stats.length > 0 ? (
        <ul data-slot="item-stats" className="flex flex-col gap-1">
          {stats.map((line, index) => (
            <li key={index} className="flex items-center gap-1.5 text-xs">
              {line.meta.icon ? <img src={line.meta.icon} alt="" className="size-4" /> : null}
              {line.value ? (
                <span className="font-semibold" style={{ color: line.meta.color }}>
                  {line.value}
                </span>
              ) : null}
              <span className="text-foreground" style={line.value ? undefined : { color: line.meta.color }}>
                {line.label}
              </span>
            </li>
          ))}
        </ul>
      ) : null}
      {body.trim() !== "" ? (
        <div
          className="item-tooltip-body text-xs leading-relaxed whitespace-pre-line"
          dangerouslySetInnerHTML={{ __html: body }}
        />
      ) : null}
    </div>
  );
}
