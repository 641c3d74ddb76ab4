// The state of each import kind and what the badge makes of both.
import type { RunePageResult, SpellImportResult } from "../../champion";

export type RuneImportStatus = { kind: "idle" } | { kind: "pending" } | RunePageResult;
export type SpellImportStatus = { kind: "idle" } | { kind: "pending" } | SpellImportResult;
export type AnyImportStatus = RuneImportStatus | SpellImportStatus;

export const IDLE: { kind: "idle" } = Object.freeze({ kind: "idle" });
export const PENDING: { kind: "pending" } = Object.freeze({ kind: "pending" });

export type BadgeTone = "idle" | "pending" | "ok" | "warn" | "error";

export interface BadgeLook {
  tone: BadgeTone;
  label: string;
}

// The first matching line wins: a missing rune page outranks a spell import that worked.
export function importBadgeLook(runes: RuneImportStatus, spells: SpellImportStatus, automatic: boolean): BadgeLook {
  const either = (kind: AnyImportStatus["kind"]) => runes.kind === kind || spells.kind === kind;
  if (either("pending")) return { tone: "pending", label: "Importing" };
  if (either("error")) return { tone: "error", label: automatic ? "Import failed" : "Retry import" };
  if (runes.kind === "no-free-slot") return { tone: "warn", label: "No free rune page" };
  if (spells.kind === "needs-flash") return { tone: "warn", label: "Choose spells" };
  if (runes.kind === "ok" && spells.kind === "ok") return { tone: "ok", label: "Imported" };
  if (automatic && either("ok")) return { tone: "idle", label: "Partly imported" };
  return { tone: "idle", label: automatic ? "Not imported" : "Import" };
}

export function importStatusText(status: AnyImportStatus): string {
  switch (status.kind) {
    case "idle":
      return "Not imported.";
    case "pending":
      return "Importing…";
    case "ok":
      return "Imported.";
    case "error":
      return `Import failed. ${status.message}`;
    case "no-free-slot":
      return "Free a rune page slot in the League client, then retry.";
    case "needs-flash":
      return "Choose your preferred spells here, or set Flash in the client to import the recommended pair.";
  }
}
