// Checks of JSON values that come from outside the page (command replies, store files): a value
// that passes is safe to use as the page's type, so nothing that reaches rendering can throw
// for a missing key or a key of the wrong type.

export type Check<T> = (value: unknown) => value is T;

// What `objectOf` checks for each declared field; an optional field passes when absent.
type Fields<T> = { [K in keyof T]-?: Check<T[K]> };

export const isText: Check<string> = (value): value is string => typeof value === "string";
export const isBool: Check<boolean> = (value): value is boolean => typeof value === "boolean";
export const isNumber: Check<number> = (value): value is number => typeof value === "number" && Number.isFinite(value);
export const isInteger: Check<number> = (value): value is number => Number.isSafeInteger(value);

export function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export const oneOf =
  <T extends string>(values: readonly T[]): Check<T> =>
  (value): value is T =>
    typeof value === "string" && (values as readonly string[]).includes(value);

export const optional =
  <T>(check: Check<T>): Check<T | undefined> =>
  (value): value is T | undefined =>
    value === undefined || check(value);

// A list whose every element passes; with a length, exactly that many.
export const listOf =
  <T>(item: Check<T>, length?: number): Check<T[]> =>
  (value): value is T[] =>
    Array.isArray(value) && (length === undefined || value.length === length) && value.every((element) => item(element));

// An object whose declared fields pass; fields it does not declare are not looked at.
export const objectOf =
  <T extends object>(fields: Fields<T>): Check<T> =>
  (value): value is T =>
    isObject(value) && Object.entries(fields).every(([key, check]) => (check as Check<unknown>)(value[key]));
