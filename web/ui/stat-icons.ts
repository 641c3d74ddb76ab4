// The 15 × 15 stat icons of item tooltips, carried inside the page as small SVG pictures.

const svg = (color: string, body: string) =>
  `data:image/svg+xml,${encodeURIComponent(
    `<svg xmlns="http://www.w3.org/2000/svg" width="15" height="15" viewBox="0 0 15 15" fill="none" stroke="${color}" stroke-width="1.4" stroke-linecap="round" stroke-linejoin="round">${body}</svg>`,
  )}`;

const heart = "M7.5 13 2.3 7.8a3 3 0 0 1 4.2-4.3l1 1 1-1a3 3 0 0 1 4.2 4.3Z";
const drop = "M7.5 1.8c2.6 3.2 4 5.5 4 7.3a4 4 0 0 1-8 0c0-1.8 1.4-4.1 4-7.3Z";
const bolt = "M8.5 1.5 3.5 8.5h4l-1 5 5-7h-4Z";
const shield = "M7.5 1.5 12.5 3.5v4c0 3-2.2 5.1-5 6-2.8-.9-5-3-5-6v-4Z";
const arrowUp = "M11.5 5.5 13.5 3.5M13.5 3.5v2.5M13.5 3.5H11";

export const STAT_ICONS = {
  "health-regen": svg("#4ea374", `<path d="${heart}"/><path d="${arrowUp}"/>`),
  "mana-regen": svg("#4a9fd0", `<path d="${drop}"/><path d="${arrowUp}"/>`),
  "energy-regen": svg("#e8c247", `<path d="${bolt}"/><path d="${arrowUp}"/>`),
  "attack-damage": svg("#e89a3c", `<path d="M3 12 11.5 3.5M9 3h3v3M2.5 9.5l3 3M4 11l-2 2"/>`),
  "ability-power": svg("#a088e8", `<path d="M7.5 1.5 9 6l4.5 1.5L9 9l-1.5 4.5L6 9 1.5 7.5 6 6Z"/>`),
  "attack-speed": svg("#e8c247", `<path d="M2 4h7M2 7.5h9M2 11h7M11 3l2.5 4.5L11 12"/>`),
  "movement-speed": svg("#6fa3ad", `<path d="M5 12.5 9 2.5M9 12.5l4-10M1.5 7.5h4"/>`),
  "life-steal": svg("#e25d4a", `<path d="${drop}"/><path d="M5.5 9.5h4"/>`),
  omnivamp: svg("#e25d4a", `<path d="${drop}"/><path d="M7.5 7.5v4M5.5 9.5h4"/>`),
  "critical-damage": svg("#e25d4a", `<path d="M7.5 1.5v4M7.5 9.5v4M1.5 7.5h4M9.5 7.5h4"/><circle cx="7.5" cy="7.5" r="1"/>`),
  "critical-chance": svg("#e25d4a", `<circle cx="7.5" cy="7.5" r="5.5"/><circle cx="7.5" cy="7.5" r="2"/>`),
  "armor-penetration": svg("#d95647", `<path d="${shield}"/><path d="M4 11 11 4"/>`),
  "magic-penetration": svg("#d95647", `<circle cx="7.5" cy="7.5" r="5.5"/><path d="M4 11 11 4"/>`),
  "magic-resist": svg("#5ab5c5", `<path d="${shield}"/><path d="M7.5 5 8.3 7l2 .5-2 .6-.8 2-.8-2-2-.6 2-.5Z"/>`),
  armor: svg("#c9a876", `<path d="${shield}"/>`),
  "heal-shield-power": svg("#4ea374", `<path d="${shield}"/><path d="M7.5 5v5M5 7.5h5"/>`),
  tenacity: svg("#c9a876", `<path d="M3 3.5h9M3 11.5h9M4.5 3.5v8M10.5 3.5v8"/>`),
  health: svg("#4ea374", `<path d="${heart}"/>`),
  energy: svg("#e8c247", `<path d="${bolt}"/>`),
  mana: svg("#4a9fd0", `<path d="${drop}"/>`),
  range: svg("#c9a876", `<circle cx="7.5" cy="7.5" r="5.5"/><path d="M7.5 7.5 11.5 3.5"/>`),
  gold: svg("#f0c040", `<circle cx="7.5" cy="7.5" r="5.5"/><path d="M9.3 5.5H6.8a1.2 1.2 0 0 0 0 2.4h1.4a1.2 1.2 0 0 1 0 2.4H5.7M7.5 4.2v1.3M7.5 10.3v1.3"/>`),
} as const;

export type StatIconName = keyof typeof STAT_ICONS;
