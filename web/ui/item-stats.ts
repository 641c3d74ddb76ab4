// An item description as its tooltip shows it: the stat lines of its stats block, each with a
// style (icon and colour), and the rest of the description as sanitised markup.
import { ITEM_MARKUP_CLASSES, collapseLineBreaks, sanitizeMarkup } from "./sanitize";
import { STAT_ICONS, type StatIconName } from "./stat-icons";

export interface StatStyle {
  icon: string | undefined;
  color: string;
}

export interface StatLine {
  value: string;
  label: string;
  meta: StatStyle;
}

const style = (pattern: string, icon: StatIconName, color: string) => ({
  pattern: new RegExp(pattern, "i"),
  icon: STAT_ICONS[icon],
  color,
});

// The first entry whose pattern occurs in a label wins, so longer names come before the names
// they contain ("health regen" before "health").
export const STAT_STYLES: readonly { pattern: RegExp; icon: string; color: string }[] = [
  style("health regen", "health-regen", "#4ea374"),
  style("mana regen", "mana-regen", "#4a9fd0"),
  style("energy regen", "energy-regen", "#e8c247"),
  style("attack damage", "attack-damage", "#e89a3c"),
  style("ability power", "ability-power", "#a088e8"),
  style("attack speed", "attack-speed", "#e8c247"),
  style("ability haste", "health-regen", "#8ab4bf"),
  style("move(ment)? speed", "movement-speed", "#6fa3ad"),
  style("life ?steal", "life-steal", "#e25d4a"),
  style("omnivamp", "omnivamp", "#e25d4a"),
  style("critical strike damage", "critical-damage", "#e25d4a"),
  style("critical( strike)?( chance)?", "critical-chance", "#e25d4a"),
  style("lethality|armor penetration", "armor-penetration", "#d95647"),
  style("magic penetration", "magic-penetration", "#d95647"),
  style("magic resist", "magic-resist", "#5ab5c5"),
  style("armor", "armor", "#c9a876"),
  style("heal(ing)? and shield power", "heal-shield-power", "#4ea374"),
  style("tenacity", "tenacity", "#c9a876"),
  style("health", "health", "#4ea374"),
  style("energy", "energy", "#e8c247"),
  style("mana", "mana", "#4a9fd0"),
  style("range", "range", "#c9a876"),
  style("gold", "gold", "#f0c040"),
];

export const DEFAULT_STAT_STYLE: StatStyle = Object.freeze({ icon: undefined, color: "var(--muted-foreground)" });

const STATS_BLOCK = /<stats>([\s\S]*?)<\/stats>/i;
const STATS_BLOCKS = /<stats>[\s\S]*?<\/stats>/gi;
const LINE_BREAK = /<br\s*\/?>/i;
const ANY_TAG = /<[^>]*>/g;
const STAT_LINE = /^([+-]?\d+(?:\.\d+)?%?)\s+(.+)$/;

export function statStyleOf(label: string): StatStyle {
  const found = STAT_STYLES.find((entry) => entry.pattern.test(label));
  return found ? { icon: found.icon, color: found.color } : DEFAULT_STAT_STYLE;
}

export function parseItemStats(description: string): StatLine[] {
  const block = STATS_BLOCK.exec(description);
  if (!block) return [];
  const lines: StatLine[] = [];
  for (const piece of (block[1] ?? "").split(LINE_BREAK)) {
    const text = piece.replace(ANY_TAG, "").replace(/\s+/g, " ").trim();
    if (text === "") continue;
    const match = STAT_LINE.exec(text);
    if (match) {
      const label = match[2] ?? "";
      lines.push({ value: match[1] ?? "", label, meta: statStyleOf(label) });
    } else {
      lines.push({ value: "", label: text, meta: DEFAULT_STAT_STYLE });
    }
  }
  return lines;
}

// The tooltip body: the description without its stats blocks and list openers, sanitised with
// the item colours, at most one line break in a row and none at its very start.
export function itemDescriptionHtml(description: string): string {
  const withoutStats = description.replace(STATS_BLOCKS, "").replace(/<li>/gi, "");
  const html = collapseLineBreaks(sanitizeMarkup(withoutStats, { translate: ITEM_MARKUP_CLASSES }));
  return html.replace(/^(\s*<\/?br>\s*)+/i, "");
}
