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

const PROFILE_PREFIX = "/summoner-profile/";
export const SCRUBBED_PROFILE_PATH = "/summoner-profile/<region>/<name>/<tag>";

// A profile path carries the player's Riot ID; only its shape is sent.
export function scrubPagePath(path: string): string {
  return path.toLowerCase().startsWith(PROFILE_PREFIX) ? SCRUBBED_PROFILE_PATH : path;
}
