// The champion's items: starting items, the core build and the alternatives for the later slots;
// in champion select also the items against the enemy team, in a second tab.
import { ChevronRight } from "lucide-react";
import { Fragment, useState, type ReactNode } from "react";
import type { ItemSet, StatsItem } from "../../bridge/types";
import { AnimatedContainer } from "../../ui/animated-container";
import { Button } from "../../ui/button";
import { ItemImage } from "../../ui/game-images";

export interface LaterItemSlot {
  label: string;
  picks: readonly { item: StatsItem }[];
}

export interface ItemBuildPanelProps {
  startingItems?: ItemSet | undefined;
  coreItems?: ItemSet | undefined;
  laterSlots: readonly LaterItemSlot[];
  enemyBuild?: ReactNode;
}

// A titled row of item pictures.
export function ItemRow({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section aria-label={title} className="flex flex-col gap-2">
      <h4 className="text-xs font-medium tracking-wide text-muted-foreground uppercase">{title}</h4>
      <div className="flex flex-wrap items-center gap-1.5">{children}</div>
    </section>
  );
}

function StartingItems({ set }: { set: ItemSet }) {
  return (
    <ItemRow title="Starting Items">
      {set.items.map((item, index) => (
        <ItemImage key={`${item.id}:${index}`} itemId={item.id} name={item.name} tooltip className="size-8" />
      ))}
    </ItemRow>
  );
}

function CommonColumn({ startingItems, coreItems, laterSlots }: Omit<ItemBuildPanelProps, "enemyBuild">) {
  return (
    <div className="flex flex-col gap-4">
      {startingItems && startingItems.items.length > 0 ? <StartingItems set={startingItems} /> : null}
      {coreItems ? (
        <ItemRow title="Core Build">
          {coreItems.items.map((item, index) => (
            <Fragment key={`${item.id}:${index}`}>
              {index > 0 ? <ChevronRight className="size-4 text-muted-foreground" aria-hidden="true" /> : null}
              <ItemImage itemId={item.id} name={item.name} tooltip className="size-10" />
            </Fragment>
          ))}
        </ItemRow>
      ) : null}
      {laterSlots
        .filter((slot) => slot.picks.length > 0)
        .map((slot) => (
          <ItemRow key={slot.label} title={`${slot.label} Item`}>
            {slot.picks.map(({ item }, index) => (
              <Fragment key={`${item.id}:${index}`}>
                {index > 0 ? <span className="text-[0.65rem] font-medium text-muted-foreground">OR</span> : null}
                <ItemImage itemId={item.id} name={item.name} tooltip className="size-9" />
              </Fragment>
            ))}
          </ItemRow>
        ))}
    </div>
  );
}

type Tab = "common" | "enemy";

export function ItemBuildPanel({ startingItems, coreItems, laterSlots, enemyBuild }: ItemBuildPanelProps) {
  const [tab, setTab] = useState<Tab>("common");
  const common = <CommonColumn startingItems={startingItems} coreItems={coreItems} laterSlots={laterSlots} />;
  if (!enemyBuild) return common;
  const tabs: { id: Tab; label: string }[] = [
    { id: "common", label: "Common build" },
    { id: "enemy", label: "Vs enemy team" },
  ];
  return (
    <div className="flex flex-col gap-4">
      <div role="tablist" aria-label="Item build type" className="flex gap-2">
        {tabs.map(({ id, label }) => (
          <Button
            key={id}
            role="tab"
            size="xs"
            variant={tab === id ? "default" : "outline"}
            aria-selected={tab === id}
            onClick={() => setTab(id)}
          >
            {label}
          </Button>
        ))}
      </div>
      {/* Both tabs stay mounted, so switching keeps what each has loaded. */}
      <AnimatedContainer transitionKey={tab} animateHeight={false}>
        <div role="tabpanel" aria-label="Common build" hidden={tab !== "common"}>
          {common}
        </div>
        <div role="tabpanel" aria-label="Vs enemy team" hidden={tab !== "enemy"} className="flex flex-col gap-4">
          {startingItems && startingItems.items.length > 0 ? <StartingItems set={startingItems} /> : null}
          {enemyBuild}
        </div>
      </AnimatedContainer>
    </div>
  );
}
