// Tier-list grade indexes as letter grades: 0 is S+, 1 S, 2 S-, 3 A+ … 17 E-.
const LETTERS = ["S", "A", "B", "C", "D", "E"] as const;
const SUFFIXES = ["+", "", "-"] as const;

export function tierIndexToGrade(index: number): string {
  if (!Number.isInteger(index) || index < 0 || index >= LETTERS.length * 3) return String(index);
  return `${LETTERS[Math.floor(index / 3)]}${SUFFIXES[index % 3]}`;
}

// Text colour classes by the grade's first letter; anything else keeps the normal foreground.
export const GRADE_COLORS: Readonly<Record<string, string>> = {
  S: "text-rose-400",
  A: "text-amber-400",
  B: "text-emerald-400",
  C: "text-sky-400",
  D: "text-muted-foreground",
  E: "text-muted-foreground",
};

export const DEFAULT_GRADE_COLOR = "text-foreground";

export function gradeColor(grade: string): string {
  return GRADE_COLORS[grade.charAt(0)] ?? DEFAULT_GRADE_COLOR;
}
