import { describe, expect, it } from "vitest";
import { createNumberFormatter, formatCount, formatFixed, numberLocale } from "./number-format";

describe("numberLocale", () => {
  it.each([
    [["en-US", "en"], "en-US"],
    [["de-DE"], "de-DE"],
    // A POSIX locale as the web view may report it: the variant alone would drop the grouping.
    [["en-US-u-va-posix"], "en-US"],
    [["C"], "en-US"],
    [["C", "fr-CA"], "fr-CA"],
    [["und"], "en-US"],
    [[], "en-US"],
  ])("%j formats numbers as %s", (preferred, locale) => {
    expect(numberLocale(preferred)).toBe(locale);
  });
});

describe("createNumberFormatter", () => {
  it.each([
    ["en-US", 1234567, 50.5, "1,234,567", "50.50"],
    ["de-DE", 1234567, 50.5, "1.234.567", "50,50"],
    // Latin digits, not the locale's own.
    ["ar-EG", 1234, 7.25, "1,234", "7.25"],
  ])("in %s groups %d as %s and gives %d two decimals as %s", (locale, count, figure, grouped, fixed) => {
    const format = createNumberFormatter(locale);
    expect(format.count(count)).toBe(grouped);
    expect(format.fixed(figure, 2).replace(/\u200f|\u061c/g, "")).toBe(fixed);
  });

  it("rounds to the asked decimals and never writes a negative zero", () => {
    const format = createNumberFormatter("en-US");
    expect(format.fixed(52.456, 2)).toBe("52.46");
    expect(format.fixed(4, 1)).toBe("4.0");
    expect(format.fixed(-1.25, 1)).toBe("-1.3");
    expect(format.fixed(-0, 1)).toBe("0.0");
    expect(format.count(-0)).toBe("0");
    expect(format.count(3449.6)).toBe("3,450");
  });

  it("is the page's one format under the test's English locale", () => {
    expect(formatCount(17839)).toBe("17,839");
    expect(formatFixed(1234.5, 1)).toBe("1,234.5");
  });
});
