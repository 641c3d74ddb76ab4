// The champion-select phase at a glance; while live, a way back to the champion-select view.
import { Link } from "react-router";
import { useChampSelectValue } from "../bridge/live-stores";
import { LIVE_PHASES } from "../bridge/snapshot";
import { Badge } from "../ui/badge";
import { cn } from "../ui/cn";
import { CHAMP_SELECT_PATH } from "./auto-navigation";

export const PHASE_LABELS: Readonly<Record<string, string>> = {
  ChampSelect: "Champ Select",
  GameStart: "Loading",
  InProgress: "In Game",
  Reconnect: "Reconnecting",
};
export const NOT_IN_GAME = "Not in game";

export function LiveStatusBadge() {
  const phase = useChampSelectValue((snapshot) => snapshot.phase);
  const live = LIVE_PHASES.has(phase);
  const label = live ? (PHASE_LABELS[phase] ?? phase) : NOT_IN_GAME;
  const dot = <span aria-hidden="true" className={cn("size-2 rounded-full", live ? "bg-emerald-400" : "bg-muted-foreground/50")} />;
  if (!live) {
    return (
      <Badge variant="outline" data-slot="live-status" data-live="false" className="text-muted-foreground">
        {dot}
        {label}
      </Badge>
    );
  }
  return (
    <Badge asChild variant="outline" data-slot="live-status" data-live="true" className="text-emerald-400 hover:bg-glass-heavy">
      <Link to={CHAMP_SELECT_PATH} aria-label={`Open ${label}`}>
        {dot}
        {label}
      </Link>
    </Badge>
  );
}
