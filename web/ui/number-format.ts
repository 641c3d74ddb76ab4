// Every number the page shows goes through these formatters, made once for the page's run from
// the web view's preferred languages. A bare `toLocaleString()` follows the process locale instead,
// and under a POSIX locale ("C.UTF-8") that one has no digit grouping at all.

const FALLBACK_LOCALE = "en-US";

// The first preferred language that the number formatter knows, as language, script and region
// only: variants and extensions go (the POSIX variant "en-US-u-va-posix" has no grouping either).
// The fallback when none fits.
export function numberLocale(preferred: readonly string[]): string {
  for (const tag of preferred) {
    try {
      const { language, script, region } = new Intl.Locale(tag);
      const plain = [language, script, region].filter(Boolean).join("-");
      if (language !== "und" && Intl.NumberFormat.supportedLocalesOf([plain]).length > 0) return plain;
    } catch {
      // Not a language tag (a POSIX "C", say): try the next one.
    }
  }
  return FALLBACK_LOCALE;
}

export interface NumberFormatter {
  // An integer count with digit grouping: "17,839".
  count: (value: number) => string;
  // A figure with exactly `digits` decimals, grouped: "50.50", "-1.5".
  fixed: (value: number, digits: number) => string;
}

export function createNumberFormatter(locale: string): NumberFormatter {
  // Latin digits whatever the locale's own numbering, so that numbers built into texts elsewhere
  // (ranks, levels, kills) read alike.
  const base = { numberingSystem: "latn" } as const;
  const count = new Intl.NumberFormat(locale, { ...base, maximumFractionDigits: 0 });
  // One formatter per number of decimals, made on its first use.
  const fixed = new Map<number, Intl.NumberFormat>();
  const fixedFormat = (digits: number) => {
    let format = fixed.get(digits);
    if (!format) {
      format = new Intl.NumberFormat(locale, { ...base, minimumFractionDigits: digits, maximumFractionDigits: digits });
      fixed.set(digits, format);
    }
    return format;
  };
  // Adding 0 turns a negative zero into zero, which would otherwise read "-0".
  return {
    count: (value) => count.format(value + 0),
    fixed: (value, digits) => fixedFormat(digits).format(value + 0),
  };
}

const preferredLanguages = (): readonly string[] =>
  typeof navigator === "undefined" ? [] : navigator.languages.length > 0 ? navigator.languages : [navigator.language];

const pageFormatter = createNumberFormatter(numberLocale(preferredLanguages()));

export const formatCount = pageFormatter.count;
export const formatFixed = pageFormatter.fixed;
