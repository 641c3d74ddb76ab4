// The champions this one is strong against and countered by, per opponent role where the reply
// has them; each links to that opponent's own build.
import type { ReactNode } from "react";
import { Link } from "react-router";
import type { ChampionPageReply, MatchupEntry, StatsRole } from "../../bridge/types";
import { OpponentRoleSelect } from "../../filters/option-select";
import type { RoleOptionId } from "../../filters/options";
import { ROLE_ICONS, roleLabel } from "../../filters/roles";
import { AnimatedContainer } from "../../ui/animated-container";
import { Card, CardContent } from "../../ui/card";
import { cn } from "../../ui/cn";
import { ChampionImage } from "../../ui/game-images";
import { formatCount, formatFixed } from "../../ui/number-format";
import { useLockInDisclosure } from "../../ui/use-lock-in-disclosure";
import { useResettable } from "../../ui/use-resettable";
import { CollapsibleSection } from "./collapsible-section";

const SHOWN = 10;
const percent = (value: number) => `${formatFixed(value, 2)}%`;
const games = (count: number) => `${formatCount(count)} games`;

type MatchupReply = Pick<ChampionPageReply, "champion" | "lane" | "tier" | "region" | "weakAgainst" | "strongAgainst" | "matchupsByRole">;

export function matchupListsOf(reply: MatchupReply, role: string): { strong: MatchupEntry[]; weak: MatchupEntry[] } {
  const source = reply.matchupsByRole ? reply.matchupsByRole[role] : reply;
  return { strong: (source?.strongAgainst ?? []).slice(0, SHOWN), weak: (source?.weakAgainst ?? []).slice(0, SHOWN) };
}

// The role an entry's link and label use.
export function matchupRoleOf(reply: MatchupReply, entry: MatchupEntry): string {
  return reply.matchupsByRole || reply.lane === "all" ? (entry.lane ?? reply.lane) : reply.lane;
}

export function matchupLabel(reply: MatchupReply, entry: MatchupEntry): string {
  const role = roleLabel(matchupRoleOf(reply, entry));
  return `${entry.champion.name} (${role}): ${reply.champion.name} wins ${percent(entry.winRate)} of ${games(entry.games)}`;
}

function MatchupList({ reply, title, entries, favourable, accessory }: {
  reply: MatchupReply;
  title: string;
  entries: MatchupEntry[];
  favourable: boolean;
  accessory: ReactNode;
}) {
  const tone = favourable ? "text-emerald-400" : "text-rose-400";
  return (
    <section aria-label={title} className="flex flex-col gap-3">
      <div className="flex items-center justify-between gap-2">
        <h3 className={cn("text-sm font-medium", tone)}>{title}</h3>
        {accessory}
      </div>
      <ul className="grid grid-cols-5 gap-2 md:grid-cols-10">
        {entries.map((entry) => {
          const role = matchupRoleOf(reply, entry);
          const RoleIcon = ROLE_ICONS[role as StatsRole] as (typeof ROLE_ICONS)[StatsRole] | undefined;
          return (
            <li key={`${entry.champion.id}:${role}`}>
              <Link
                to={`/champion/${entry.champion.slug}/${reply.tier}/${role}/${reply.region}`}
                aria-label={matchupLabel(reply, entry)}
                className="flex flex-col items-center gap-1 rounded-xl p-1 text-center outline-none hover:bg-glass focus-visible:ring-[3px] focus-visible:ring-ring/30"
              >
                <span className="relative">
                  <ChampionImage
                    championId={entry.champion.id}
                    name={entry.champion.name}
                    className={cn("size-10 rounded-full ring-2", favourable ? "ring-emerald-500/70" : "ring-rose-500/70")}
                  />
                  {RoleIcon ? (
                    <span className="absolute -right-1 -bottom-1 inline-flex size-4 items-center justify-center rounded-full bg-panel">
                      <RoleIcon className="size-3" aria-hidden="true" />
                    </span>
                  ) : null}
                </span>
                <span className="w-full truncate text-[0.7rem]">{entry.champion.name}</span>
                <span className={cn("text-xs font-medium", tone)}>{percent(entry.winRate)}</span>
                <span className="text-[0.65rem] text-muted-foreground">{games(entry.games)}</span>
              </Link>
            </li>
          );
        })}
      </ul>
    </section>
  );
}

export interface MatchupsCardProps {
  reply: ChampionPageReply;
  defaultRole?: string | undefined;
  embedded?: boolean;
  // Given in champion select: the lists fold away once the pick is locked in.
  lockedIn?: boolean | undefined;
}

export function MatchupsCard({ reply, defaultRole, embedded = false, lockedIn }: MatchupsCardProps) {
  // The opponent role starts afresh for another champion, queue or default role, so that a new
  // hover in champion select updates the card in place rather than building it again.
  const initialRole = defaultRole ?? reply.lane;
  const [role, setRole] = useResettable<string>(initialRole, `${reply.champion.id}:${reply.queue}:${initialRole}`);
  const disclosure = useLockInDisclosure(lockedIn ?? false);
  const { strong, weak } = matchupListsOf(reply, role);
  if (strong.length === 0 && weak.length === 0) return null;

  const select = reply.matchupsByRole ? (
    <OpponentRoleSelect value={role as RoleOptionId} onChange={setRole} />
  ) : null;
  let content: ReactNode = (
    <AnimatedContainer transitionKey={role}>
      <div className="flex flex-col gap-4">
        {strong.length > 0 ? <MatchupList reply={reply} title="Strong against" entries={strong} favourable accessory={select} /> : null}
        {strong.length > 0 && weak.length > 0 ? <hr className="border-glass-border" /> : null}
        {weak.length > 0 ? (
          <MatchupList reply={reply} title="Countered by" entries={weak} favourable={false} accessory={strong.length > 0 ? null : select} />
        ) : null}
      </div>
    </AnimatedContainer>
  );
  if (lockedIn !== undefined) {
    content = (
      <CollapsibleSection
        title="Strong against / Countered by"
        label="Strong against and countered by"
        open={disclosure.open}
        onOpenChange={disclosure.onOpenChange}
      >
        {content}
      </CollapsibleSection>
    );
  }
  if (embedded) {
    return (
      <section aria-label="Champion matchups" className="flex flex-col gap-4 border-t border-glass-border pt-4">
        {content}
      </section>
    );
  }
  return (
    <Card aria-label="Champion matchups" role="region">
      <CardContent>{content}</CardContent>
    </Card>
  );
}
