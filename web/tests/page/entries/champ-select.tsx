// The champ-select view over the fake bridge, inside a scroll root as in the shell, driven by
// the "champ-select:update" events the test sends. Statistics come from the draft world, the
// champion page from the champion fixture (for the requested champion, queue and lane), and what
// the page reports is recorded in window.__PRAVIK_TRACKED__.
import "./install-fake";
import { createRoot } from "react-dom/client";
import "../../../ui/theme.css";
import { Providers } from "../../../shell/providers";
import { setTelemetrySink } from "../../../telemetry/events";
import { RUNE_TREES, SUMMONER_SPELLS, championPage } from "../../fixtures/champion";
import { ChampSelectView } from "../../../views/champ-select/champ-select-view";
import type { Tracked } from "./champion";
import { championList, installDraftWorld } from "./draft-world";

const fake = window.__PRAVIK_FAKE__!;
const answers = window.__PRAVIK_SCENARIO__?.answers ?? {};
installDraftWorld(fake, answers);

const standing: Record<string, (args: Readonly<Record<string, unknown>>) => unknown> = {
  lolalytics_get_champion: (args) => {
    const entry = championList().find((champion) => champion.slug === args["slug"]);
    if (!entry) return Promise.reject(`No champion ${String(args["slug"])}`);
    const lane = args["queue"] === "ranked" ? ((args["lane"] as string | undefined) ?? "middle") : "all";
    return championPage({
      champion: { id: entry.id, name: entry.name },
      queue: args["queue"] as "ranked",
      lane,
      tier: args["tier"] as string,
      region: args["region"] as string,
    });
  },
  dd_get_rune_trees: () => RUNE_TREES,
  dd_get_summoner_spells: () => SUMMONER_SPELLS,
  lcu_is_connected: () => true,
  lcu_apply_rune_page: () => ({ pageId: 1300, status: "created" }),
  lcu_set_my_spells: () => null,
};
for (const [name, answer] of Object.entries(standing)) {
  if (!Object.hasOwn(answers, name)) fake.answer(name, answer);
}

const tracked: Tracked[] = [];
Object.defineProperty(window, "__PRAVIK_TRACKED__", { value: tracked });
setTelemetrySink({
  track: (event, properties) => tracked.push({ event, properties }),
  captureError: (error, properties) => tracked.push({ event: "$exception", properties: { message: String(error), ...properties } }),
});

createRoot(document.body).render(
  <Providers initialPath="/champ-select">
    <div data-scroll-root="" className="h-screen scroll-pt-12 overflow-y-auto">
      <main className="mx-auto flex max-w-5xl flex-col gap-4 p-4">
        <ChampSelectView />
      </main>
    </div>
  </Providers>,
);
