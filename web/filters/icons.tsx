// The filters' small pictures, drawn inline: position icons on a 34 × 34 grid, rank emblems and
// round region badges (a globe for Global). They are decoration; the option's label names them.
import type { SVGProps } from "react";

export type FilterIcon = (props: SVGProps<SVGSVGElement>) => React.JSX.Element;

const lane = (body: React.JSX.Element): FilterIcon =>
  function LaneIcon(props) {
    return (
      <svg viewBox="0 0 34 34" width={16} height={16} fill="currentColor" aria-hidden="true" {...props}>
        {body}
      </svg>
    );
  };

const faded = { opacity: 0.35 };

export const LANE_ICONS = {
  all: lane(
    <>
      <rect x="4" y="4" width="11" height="11" rx="2" />
      <rect x="19" y="4" width="11" height="11" rx="2" style={faded} />
      <rect x="4" y="19" width="11" height="11" rx="2" style={faded} />
      <rect x="19" y="19" width="11" height="11" rx="2" />
    </>,
  ),
  top: lane(
    <>
      <path d="M4 4h22l-6 6H10v10l-6 6Z" />
      <rect x="15" y="15" width="15" height="15" rx="2" style={faded} />
    </>,
  ),
  jungle: lane(
    <path d="M9 4c5 5 6 11 5 18l-3 8c-3-7-4-16-2-26Zm8 2c3 6 3 13 0 20l-1 4c-1-8-1-16 1-24Zm9 0c1 7-1 14-5 20l-2 3c1-8 3-16 7-23Z" />,
  ),
  middle: lane(
    <>
      <path d="M24 4h6v6L10 30H4v-6Z" />
      <path d="M4 4h9L4 13Zm26 26h-9l9-9Z" style={faded} />
    </>,
  ),
  bottom: lane(
    <>
      <path d="M30 30H8l6-6h10V14l6-6Z" />
      <rect x="4" y="4" width="15" height="15" rx="2" style={faded} />
    </>,
  ),
  utility: lane(
    <path d="M17 3c4 3 8 4 12 4 0 11-4 19-12 24C9 26 5 18 5 7c4 0 8-1 12-4Zm-2 9v4h-4v4h4v4h4v-4h4v-4h-4v-4Z" />,
  ),
} as const satisfies Record<string, FilterIcon>;

const emblem = (color: string, mark?: string): FilterIcon =>
  function RankEmblem(props) {
    return (
      <svg viewBox="0 0 24 24" width={16} height={16} aria-hidden="true" {...props}>
        <path d="M12 2 20.5 7v10L12 22 3.5 17V7Z" fill={color} fillOpacity="0.25" stroke={color} strokeWidth="1.5" />
        <path d="M12 6.5 16.5 9v6L12 17.5 7.5 15V9Z" fill={color} />
        {mark ? (
          <text x="12" y="14.6" textAnchor="middle" fontSize="7" fontWeight="700" fill="#0b0b14">
            {mark}
          </text>
        ) : null}
      </svg>
    );
  };

export const RANK_ICONS = {
  "1trick": emblem("#f0a860", "1"),
  challenger: emblem("#f4d27a"),
  grandmaster: emblem("#e0605a"),
  master: emblem("#b67ae6"),
  diamond: emblem("#7893f2"),
  emerald_plus: emblem("#3fbf7f", "+"),
  emerald: emblem("#3fbf7f"),
  platinum: emblem("#52b5ad"),
  gold: emblem("#d9aa48"),
  silver: emblem("#aab6bf"),
  bronze: emblem("#b57c55"),
  iron: emblem("#857873"),
  unranked: emblem("#6b7280", "–"),
} as const satisfies Record<string, FilterIcon>;

const badge = (text: string): FilterIcon =>
  function RegionBadge(props) {
    return (
      <svg viewBox="0 0 24 24" width={16} height={16} aria-hidden="true" {...props}>
        <circle cx="12" cy="12" r="10.5" fill="currentColor" fillOpacity="0.12" stroke="currentColor" strokeOpacity="0.5" />
        <text
          x="12"
          y="12"
          dy="0.35em"
          textAnchor="middle"
          fontSize={text.length > 3 ? 6 : text.length > 2 ? 7 : 8.5}
          fontWeight="600"
          fill="currentColor"
        >
          {text}
        </text>
      </svg>
    );
  };

function Globe(props: SVGProps<SVGSVGElement>) {
  return (
    <svg viewBox="0 0 24 24" width={16} height={16} fill="none" stroke="currentColor" strokeWidth="1.5" aria-hidden="true" {...props}>
      <circle cx="12" cy="12" r="10" />
      <path d="M2 12h20M12 2c3 3 4 6.5 4 10s-1 7-4 10c-3-3-4-6.5-4-10s1-7 4-10Z" />
    </svg>
  );
}

export const REGION_ICONS = {
  global: Globe,
  na: badge("NA"),
  euw: badge("EUW"),
  eune: badge("EUNE"),
  kr: badge("KR"),
  jp: badge("JP"),
  br: badge("BR"),
  lan: badge("LAN"),
  las: badge("LAS"),
  oce: badge("OCE"),
  sg: badge("SG"),
  tr: badge("TR"),
  tw: badge("TW"),
  ru: badge("RU"),
  vn: badge("VN"),
} as const satisfies Record<string, FilterIcon>;
