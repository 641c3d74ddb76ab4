import { describe, expect, it } from "vitest";
import { nextGridIndex } from "./spell-picker";

describe("the spell grid's keys", () => {
  it.each<[string, number, number, number | undefined]>([
    ["ArrowDown", 6, 8, 1],
    ["ArrowUp", 1, 8, 6],
    ["ArrowRight", 7, 8, 0],
    ["ArrowLeft", 0, 8, 7],
    ["ArrowDown", 0, 9, 3],
    ["Home", 5, 8, 0],
    ["End", 2, 8, 7],
    ["Enter", 2, 8, undefined],
    // Focus outside the buttons, or no buttons, is left alone.
    ["ArrowDown", -1, 8, undefined],
    ["Home", 0, 0, undefined],
  ])("%s from %i of %i goes to %s", (key, index, count, expected) => {
    expect(nextGridIndex(key, index, count)).toBe(expected);
  });
});
