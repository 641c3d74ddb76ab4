// The pill that shows both imports: a status while the automatic import runs, else a button
// that imports what is missing, or both again after a full success.
import { ArrowDownToLine, Check, LoaderCircle, TriangleAlert } from "lucide-react";
import { cn } from "../../../ui/cn";
import { importBadgeLook, importStatusText, type BadgeTone, type RuneImportStatus, type SpellImportStatus } from "./import-status";

export interface ImportStatusBadgeProps {
  runes: RuneImportStatus;
  spells: SpellImportStatus;
  automatic: boolean;
  disabled: boolean;
  // Which kinds a press imports.
  onImport(kinds: { runes: boolean; spells: boolean }): void;
}

const TONES: Record<BadgeTone, string> = {
  idle: "border-glass-border bg-glass text-muted-foreground",
  pending: "border-glass-border bg-glass text-muted-foreground",
  ok: "border-emerald-500/40 bg-emerald-500/10 text-emerald-400",
  warn: "border-amber-500/40 bg-amber-500/10 text-amber-400",
  error: "border-rose-500/40 bg-rose-500/10 text-rose-400",
};

function BadgeIcon({ tone, done }: { tone: BadgeTone; done: boolean }) {
  if (tone === "pending") return <LoaderCircle className="size-3.5 animate-spin" aria-hidden="true" />;
  if (done) return <Check className="size-3.5" aria-hidden="true" />;
  if (tone === "warn" || tone === "error") return <TriangleAlert className="size-3.5" aria-hidden="true" />;
  return <ArrowDownToLine className="size-3.5" aria-hidden="true" />;
}

export function ImportStatusBadge({ runes, spells, automatic, disabled, onImport }: ImportStatusBadgeProps) {
  const { tone, label } = importBadgeLook(runes, spells, automatic);
  const bothOk = runes.kind === "ok" && spells.kind === "ok";
  const pending = tone === "pending";
  const lines = [`Runes: ${importStatusText(runes)}`, `Summoner spells: ${importStatusText(spells)}`];
  if (!automatic && bothOk) lines.push("Click to re-import both.");
  const common = {
    title: lines.join("\n"),
    "aria-label": `Runes and summoner spells: ${label}`,
    "aria-busy": pending,
    "data-slot": "import-status",
    "data-tone": tone,
    "data-runes": runes.kind,
    "data-spells": spells.kind,
  };
  const look = "inline-flex h-7 items-center gap-1.5 rounded-full border px-2.5 text-xs font-medium whitespace-nowrap";
  const content = (
    <>
      <BadgeIcon tone={tone} done={bothOk} />
      {label}
    </>
  );
  if (automatic) {
    return (
      <span role="status" {...common} className={cn(look, TONES[tone])}>
        {content}
      </span>
    );
  }
  const manualTone = tone === "idle" ? "border-primary/40 bg-primary/10 text-primary hover:bg-primary/20" : TONES[tone];
  return (
    <button
      type="button"
      {...common}
      disabled={disabled || pending}
      onClick={() => onImport({ runes: bothOk || runes.kind !== "ok", spells: bothOk || spells.kind !== "ok" })}
      className={cn(look, manualTone, "transition-colors outline-none focus-visible:ring-[3px] focus-visible:ring-ring/30 disabled:opacity-50")}
    >
      {content}
    </button>
  );
}
