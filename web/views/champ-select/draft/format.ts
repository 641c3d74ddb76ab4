// A delta in percentage points with one decimal; positive values carry their sign.
export function formatDelta(value: number | null): string {
  if (value === null) return "—";
  const text = value.toFixed(1);
  return value > 0 ? `+${text}` : text;
}
