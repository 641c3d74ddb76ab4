import { formatFixed } from "../../../ui/number-format";

// A delta in percentage points with one decimal; positive values carry their sign.
export function formatDelta(value: number | null): string {
  if (value === null) return "—";
  const text = formatFixed(value, 1);
  return value > 0 ? `+${text}` : text;
}
