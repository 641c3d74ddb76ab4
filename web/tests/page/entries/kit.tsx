// The UI kit over the fake bridge: an item (chosen by ?item=) as its tooltip card and as a
// picture with its tooltip, a rich tooltip, the rich tooltip card of runes and abilities (its
// description from ?card=) and a filter select.
import "./install-fake";
import { useState } from "react";
import { createRoot } from "react-dom/client";
import "../../../ui/theme.css";
import { useItems } from "../../../bridge/queries/items";
import { RankSelect } from "../../../filters/option-select";
import type { RankId } from "../../../filters/options";
import { Providers } from "../../../shell/providers";
import { ItemImage } from "../../../ui/game-images";
import { ItemTooltipCard } from "../../../ui/item-tooltip-card";
import { RichTooltip } from "../../../ui/rich-tooltip";
import { TooltipCard } from "../../../views/champion/tooltip-card";

const params = new URLSearchParams(location.search);
const itemId = Number(params.get("item") ?? "0");
const cardDescription = params.get("card");

function Kit() {
  const item = useItems().data?.get(itemId);
  const [rank, setRank] = useState<RankId>("emerald_plus");
  return (
    <main className="flex flex-col items-start gap-6 p-6">
      <section data-testid="card">{item ? <ItemTooltipCard info={item} /> : null}</section>
      {cardDescription === null ? null : (
        <section data-testid="tooltip-card">
          <TooltipCard icon={null} title="Electrocute" subtitle="Domination" description={cardDescription} />
        </section>
      )}
      <div data-testid="item-image">
        <ItemImage itemId={itemId} name="item" tooltip />
      </div>
      <RichTooltip title="Electrocute" description="Hitting a champion with <b>3</b> attacks<br>deals <img src=x onerror=alert(1)>damage.">
        <button type="button">Rune</button>
      </RichTooltip>
      <div className="flex items-center gap-2">
        <RankSelect value={rank} onChange={setRank} />
        <output data-testid="rank">{rank}</output>
      </div>
    </main>
  );
}

createRoot(document.body).render(
  <Providers>
    <Kit />
  </Providers>,
);
