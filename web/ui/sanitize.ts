// Game-data descriptions carry a loose markup of their own: ordinary HTML tags, colour tags,
// tags of the game data's own (such as "physicalDamage") and stray angle brackets. The
// sanitiser rebuilds it in one pass, so its output holds only text, the allowed tags without
// attributes, font tags with an accepted colour and spans with classes from the caller's fixed
// table. Only its output is ever inserted as HTML.

export const ALLOWED_TAGS: ReadonlySet<string> = new Set([
  "b",
  "i",
  "em",
  "strong",
  "u",
  "br",
  "li",
  "ul",
  "ol",
  "p",
  "span",
]);

// Tags of item descriptions that become coloured spans.
export const ITEM_MARKUP_TAGS = [
  "attention",
  "physicalDamage",
  "magicDamage",
  "trueDamage",
  "passive",
  "active",
  "status",
  "speed",
  "healing",
  "keywordMajor",
  "keywordStealth",
  "scaleAD",
  "scaleAP",
  "scaleHealth",
  "scaleMana",
  "scaleArmor",
  "OnHit",
  "rarityGeneric",
] as const;

export const ITEM_MARKUP_CLASSES: Readonly<Record<string, string>> = Object.freeze(
  Object.fromEntries(ITEM_MARKUP_TAGS.map((tag) => [tag.toLowerCase(), `item-${tag.toLowerCase()}`])),
);

export interface SanitizeOptions {
  // Lower-cased tag name → class name of the span it becomes.
  translate?: Readonly<Record<string, string>>;
}

const TAG_NAME = /^(\/?)([A-Za-z][A-Za-z0-9-]*)/;
const FONT_COLOR = /color\s*=\s*(?:'([^']*)'|"([^"]*)"|([^\s'">]*))/;
const HEX_COLOR = /^#[0-9A-Fa-f]{3,8}$/;
const NAMED_COLOR = /^[A-Za-z]{1,20}$/;

// The colour of a font tag, accepted only as "#" with 3 to 8 hex digits or 1 to 20 letters.
export function safeFontColor(tagText: string): string | undefined {
  const match = FONT_COLOR.exec(tagText);
  if (!match) return undefined;
  const value = match[1] ?? match[2] ?? match[3] ?? "";
  return HEX_COLOR.test(value) || NAMED_COLOR.test(value) ? value : undefined;
}

const escapeBrackets = (text: string) => text.replaceAll("<", "&lt;");

function rebuildTag(tagText: string, translate: Readonly<Record<string, string>> | undefined): string {
  const match = TAG_NAME.exec(tagText);
  if (!match) return `&lt;${escapeBrackets(tagText)}&gt;`;
  const closing = match[1] === "/";
  const name = (match[2] ?? "").toLowerCase();
  if (ALLOWED_TAGS.has(name)) return closing ? `</${name}>` : `<${name}>`;
  if (name === "font") {
    if (closing) return "</font>";
    const color = safeFontColor(tagText);
    return color === undefined ? "<font>" : `<font color="${color}">`;
  }
  if (translate && Object.hasOwn(translate, name)) return closing ? "</span>" : `<span class="${translate[name]}">`;
  return "";
}

export function sanitizeMarkup(text: string, options: SanitizeOptions = {}): string {
  let out = "";
  let from = 0;
  for (;;) {
    const open = text.indexOf("<", from);
    if (open < 0) return out + text.slice(from);
    out += text.slice(from, open);
    const close = text.indexOf(">", open + 1);
    if (close < 0) return `${out}&lt;${escapeBrackets(text.slice(open + 1))}`;
    out += rebuildTag(text.slice(open + 1, close), options.translate);
    from = close + 1;
  }
}

export function sanitizeRichText(text: string): string {
  return sanitizeMarkup(text);
}

// A run of line breaks in sanitised markup, blanks between them included, as one break. The
// browser reads "</br>" as a break too.
const BREAK_RUN = /<\/?br>(?:\s*<\/?br>)+/gi;

export function collapseLineBreaks(html: string): string {
  return html.replace(BREAK_RUN, "<br>");
}
