// What must not leave the machine in an exception text or a page-view path: Riot IDs, puuids and
// other long ids, IP addresses.

const SCRUB_RULES: readonly [RegExp, string][] = [
  // A word character, up to 30 more word characters, blanks or hyphens, "#", then the tag.
  [/\b\w[\w \-]{0,30}#[A-Za-z0-9]{2,8}\b/g, "<name>#<tag>"],
  [/\b[A-Za-z0-9_-]{60,}\b/g, "<puuid>"],
  [/\b(?:\d{1,3}\.){3}\d{1,3}\b/g, "<ip>"],
];

export function scrubText(text: string): string {
  return SCRUB_RULES.reduce((scrubbed, [pattern, replacement]) => scrubbed.replace(pattern, replacement), text);
}

// A value that names a player (a name, a tag, a puuid) and what takes its place in a report.
export interface PlayerIdentifier {
  value: string;
  replacement: string;
}

const SYNTAX = /[\^$\\.*+?()[\]{}|/]/g;
const utf8 = new TextEncoder();

// One character in any of its spellings: as it is (in any letter case), percent-encoded once or
// twice with hex digits of either case, and a blank also as the "+" of a query.
function characterPattern(character: string): string {
  const encode = (text: string) => [...utf8.encode(text)].map((byte) => `%(?:25)?${byte.toString(16).padStart(2, "0")}`).join("");
  const cases = new Set([character, character.toLowerCase(), character.toUpperCase()]);
  const spellings = [character.replace(SYNTAX, "\\$&"), ...[...cases].map(encode)];
  if (character === " ") spellings.push("\\+");
  return `(?:${spellings.join("|")})`;
}

function valuePattern(value: string): string {
  const forms = [...new Set([value, value.normalize("NFC"), value.normalize("NFD")])];
  return forms.map((form) => [...form].map(characterPattern).join("")).join("|");
}

// A value counts where no letter or digit touches it; a percent escape may come right before it,
// as in an encoded URL inside another.
const BEFORE = "(?<=^|[^\\p{L}\\p{N}]|%(?:25)?[0-9a-f]{2})";
const AFTER = "(?=$|[^\\p{L}\\p{N}])";

// The text without any spelling of the given values: plain, percent-encoded, in a URL path or
// query. One pass, longest value first, so a replacement is never searched again.
export function redactIdentifiers(text: string, identifiers: readonly PlayerIdentifier[]): string {
  const wanted = identifiers.filter((identifier) => identifier.value !== "").sort((a, b) => b.value.length - a.value.length);
  if (wanted.length === 0) return text;
  const alternatives = wanted.map((identifier) => `(${valuePattern(identifier.value)})`).join("|");
  const pattern = new RegExp(`${BEFORE}(?:${alternatives})${AFTER}`, "giu");
  return text.replace(pattern, (...groups: unknown[]) => {
    const index = groups.slice(1, wanted.length + 1).findIndex((group) => group !== undefined);
    return wanted[index]?.replacement ?? "";
  });
}

const PROFILE_PREFIX = "/summoner-profile/";
export const SCRUBBED_PROFILE_PATH = "/summoner-profile/<region>/<name>/<tag>";

// A profile path carries the player's Riot ID; only its shape is sent.
export function scrubPagePath(path: string): string {
  return path.toLowerCase().startsWith(PROFILE_PREFIX) ? SCRUBBED_PROFILE_PATH : path;
}
