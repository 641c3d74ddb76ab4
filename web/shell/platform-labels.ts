// The short names of the League client's platform ids.

export const PLATFORM_LABELS: Readonly<Record<string, string>> = {
  NA1: "NA",
  EUW1: "EUW",
  EUN1: "EUNE",
  KR: "KR",
  BR1: "BR",
  JP1: "JP",
  LA1: "LAN",
  LA2: "LAS",
  OC1: "OCE",
  TR1: "TR",
  RU: "RU",
  PH2: "PH",
  SG2: "SG",
  TH2: "TH",
  TW2: "TW",
  VN2: "VN",
};

// An id without a label comes back as it is.
export function platformLabel(platformId: string): string {
  return PLATFORM_LABELS[platformId.toUpperCase()] ?? platformId;
}
