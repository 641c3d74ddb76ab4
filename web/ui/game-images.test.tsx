import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, render } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it, onTestFinished, vi } from "vitest";
import { AssetProvider, convertFileSrc, createAssetResolver } from "../bridge/assets";
import { installFakeBridge, removeFakeBridge } from "../tests/fake-bridge/install";
import { ChampionImage, GameAssetImage, ItemImage, RuneImage, StatModImage, SummonerSpellImage } from "./game-images";
import { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from "./tooltip";

afterEach(removeFakeBridge);

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function Wrapper({ children }: { children: ReactNode }) {
  return (
    <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
      <AssetProvider resolver={createAssetResolver()}>
        <TooltipProvider>{children}</TooltipProvider>
      </AssetProvider>
    </QueryClientProvider>
  );
}

async function show(node: ReactNode) {
  const result = render(<Wrapper>{node}</Wrapper>);
  await act(async () => {
    await settle();
    await settle();
  });
  return result;
}

describe("game images", () => {
  it("asks for nothing for item 0 and shows the placeholder", async () => {
    const fake = installFakeBridge();
    const { container } = await show(<ItemImage itemId={0} name="Empty" />);
    expect(fake.calls("dd_get_asset")).toStrictEqual([]);
    expect(container.querySelector("[data-slot=image-placeholder]")?.getAttribute("title")).toBe("Empty");
  });

  it("shows the picture with its name as hover title once resolved", async () => {
    const fake = installFakeBridge({ answers: { dd_get_asset: { value: "/cache/103.png" } } });
    const { container } = await show(<ChampionImage championId={103} name="Ahri" />);
    expect(fake.calls("dd_get_asset")[0]?.args).toStrictEqual({ asset: { type: "CdChampionIcon", champion_id: 103 } });
    const img = container.querySelector("img")!;
    expect(img.getAttribute("src")).toBe(convertFileSrc("/cache/103.png"));
    expect(img.getAttribute("title")).toBe("Ahri");
  });

  it("keeps the placeholder when the picture fails", async () => {
    installFakeBridge({ answers: { dd_get_asset: { reject: "Failed to fetch asset x: 404" } } });
    const { container } = await show(<ItemImage itemId={3031} name="Infinity Edge" />);
    expect(container.querySelector("img")).toBeNull();
    expect(container.querySelector("[data-slot=image-placeholder]")).not.toBeNull();
  });

  it("finds a rune's icon path without its styles prefix and a spell's text id", async () => {
    const fake = installFakeBridge({
      answers: {
        dd_get_runes: {
          value: [{ id: 8112, icon: "perk-images/Styles/Domination/Electrocute/Electrocute.png", name: "Electrocute" }],
        },
        dd_get_summoner_spells: {
          value: [{ key: "4", id: "SummonerFlash", name: "Flash", description: "", modes: [] }],
        },
        dd_get_asset: { value: "/cache/x.png" },
      },
    });
    await show(
      <>
        <RuneImage runeId={8112} />
        <SummonerSpellImage spellId={4} />
        <RuneImage runeId={1} />
      </>,
    );
    expect(fake.calls("dd_get_asset").map((call) => call.args)).toStrictEqual([
      { asset: { type: "RuneIcon", rune_path: "Domination/Electrocute/Electrocute.png" } },
      { asset: { type: "SummonerSpell", spell_key: "SummonerFlash" } },
    ]);
  });

  it("asks for a stat shard's game asset and nothing for an unknown shard", async () => {
    const fake = installFakeBridge({ answers: { dd_get_asset: { deferred: true } } });
    await show(
      <>
        <StatModImage modId={5008} name="Adaptive Force" />
        <StatModImage modId={1234} />
      </>,
    );
    expect(fake.calls("dd_get_asset").map((call) => call.args)).toStrictEqual([
      { asset: { type: "CdGameAsset", path: "v1/perk-images/statmods/statmodsadaptiveforceicon.png" } },
    ]);
  });

  it("gives a picture inside a styled tooltip no hover title of its own, beside one outside that keeps it", async () => {
    installFakeBridge({ answers: { dd_get_asset: { value: "/cache/x.png" } } });
    // The open tooltip places itself with a size observer, which jsdom lacks.
    vi.stubGlobal(
      "ResizeObserver",
      class {
        observe() {}
        unobserve() {}
        disconnect() {}
      },
    );
    onTestFinished(() => void vi.unstubAllGlobals());
    const pictures = (where: string) => (
      <>
        <GameAssetImage path="q.png" alt={`Q ${where}`} />
        <ChampionImage championId={103} name={`Ahri ${where}`} />
        <ItemImage itemId={0} name={`Empty ${where}`} />
      </>
    );
    const { container } = await show(
      <>
        <Tooltip open>
          <TooltipTrigger asChild>
            <span>{pictures("trigger")}</span>
          </TooltipTrigger>
          <TooltipContent>{pictures("content")}</TooltipContent>
        </Tooltip>
        {pictures("outside")}
      </>,
    );
    const titled = [...document.querySelectorAll("[title]")].map((element) => element.getAttribute("title"));
    expect(titled).toStrictEqual(["Q outside", "Ahri outside", "Empty outside"]);
    expect(container.querySelectorAll("img")).toHaveLength(4);
  });
});
