import { describe, expect, it } from "vitest";
import { DEFAULT_STAT_STYLE, STAT_STYLES, itemDescriptionHtml, parseItemStats, statStyleOf } from "./item-stats";
import { STAT_ICONS } from "./stat-icons";

const entry = (n: number) => {
  const style = STAT_STYLES[n - 1]!;
  return { icon: style.icon, color: style.color };
};

describe("statStyleOf", () => {
  it.each<[string, number]>([
    ["Attack Damage", 4],
    ["Critical Strike Chance", 12],
    ["Critical Strike Damage", 11],
    ["Critical Strike", 12],
    ["Armor Penetration", 13],
    ["Lethality", 13],
    ["Armor", 16],
    ["Health Regen", 1],
    ["Base Health Regen", 1],
    ["Health", 19],
    ["Bonus Health", 19],
    ["Movement Speed", 8],
    ["Move Speed", 8],
    ["Life Steal", 9],
    ["Lifesteal", 9],
    ["Heal and Shield Power", 17],
    ["Healing and Shield Power", 17],
    ["magic resist", 15],
    ["Magic Penetration", 14],
    ["Mana Regen", 2],
    ["Mana", 21],
    ["Gold Per 10 Seconds", 23],
  ])("%s takes entry %i", (label, n) => {
    expect(statStyleOf(label)).toStrictEqual(entry(n));
  });

  it("draws ability haste with the health-regeneration icon in its own colour", () => {
    expect(statStyleOf("Ability Haste")).toStrictEqual({ icon: STAT_ICONS["health-regen"], color: "#8ab4bf" });
  });

  it("has 23 entries and falls back to the muted default", () => {
    expect(STAT_STYLES).toHaveLength(23);
    expect(statStyleOf("Unique")).toBe(DEFAULT_STAT_STYLE);
  });
});

describe("parseItemStats", () => {
  it("reads the value, label and style of each line of the first stats block", () => {
    const description =
      "<mainText><stats><attention>30</attention> Attack Damage<br><attention>10%</attention>  Critical Strike Chance<BR/>+15.5% Omnivamp<br />Unique<br></stats><br><stats>99 Mana</stats></mainText>";
    expect(parseItemStats(description)).toStrictEqual([
      { value: "30", label: "Attack Damage", meta: entry(4) },
      { value: "10%", label: "Critical Strike Chance", meta: entry(12) },
      { value: "+15.5%", label: "Omnivamp", meta: entry(10) },
      { value: "", label: "Unique", meta: DEFAULT_STAT_STYLE },
    ]);
  });

  it.each([
    ["no stats block", "<mainText>Active: dash</mainText>"],
    ["an unclosed stats block", "<stats>30 Attack Damage"],
    ["an empty stats block", "<STATS> <br> </STATS>"],
  ])("gives no lines for %s", (_case, description) => {
    expect(parseItemStats(description)).toStrictEqual([]);
  });

  it("keeps the label of a line without a number", () => {
    expect(parseItemStats("<stats>-5 Armor<br>Armor 5</stats>")).toStrictEqual([
      { value: "-5", label: "Armor", meta: entry(16) },
      { value: "", label: "Armor 5", meta: DEFAULT_STAT_STYLE },
    ]);
  });
});

describe("itemDescriptionHtml", () => {
  it("drops the stats blocks, list openers and leading breaks and colours the item tags", () => {
    const description =
      "<mainText><stats>30 Attack Damage</stats><br> <BR><br/><passive>Shiv</passive><li>Hit: <magicDamage>40</magicDamage><br><br>end</mainText>";
    expect(itemDescriptionHtml(description)).toBe(
      '<span class="item-passive">Shiv</span>Hit: <span class="item-magicdamage">40</span><br>end',
    );
  });

  it.each([
    ["A<br>B<br>C", "A<br>B<br>C"],
    ["A<br><br>B", "A<br>B"],
    ["A<br> \n<BR/></br>B<br><br>", "A<br>B<br>"],
    ["<br></br>A", "A"],
  ])("keeps at most one line break in a row: %j", (description, body) => {
    expect(itemDescriptionHtml(description)).toBe(body);
  });

  it("removes every stats block across lines, whatever their case", () => {
    expect(itemDescriptionHtml("<Stats>\n1 Armor\n</STATS>a<stats>2</stats>b")).toBe("ab");
  });

  it("keeps a hostile description inert", () => {
    expect(itemDescriptionHtml("<img src=x onerror=alert(1)><script>alert(2)</script>text")).toBe("alert(2)text");
  });
});
