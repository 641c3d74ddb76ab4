// The title bar's search: recent player searches, champions by name, and the lookup of a Riot ID
// across regions. Keyboard first: arrows move through the options, Enter takes one.
import { Clock, LoaderCircle, Search, User, X } from "lucide-react";
import { memo, useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { useNavigate } from "react-router";
import { useAsset } from "../bridge/assets";
import { invokeReported } from "../bridge/commands";
import { useChampionList } from "../bridge/queries/champion-list";
import type { ChampionEntry } from "../bridge/types";
import type { RecentSearch } from "../persistence/recent-searches";
import { useRecentSearches } from "../persistence/settings";
import { track } from "../telemetry/events";
import { cn } from "../ui/cn";
import { ChampionImage } from "../ui/game-images";
import {
  championMatches,
  championPath,
  lookupFailure,
  parseSearch,
  profilePath,
  recentMatches,
} from "./player-search-model";

export const LISTBOX_ID = "player-search-listbox";

interface OptionProps {
  active: boolean;
  onSelect: () => void;
  children: ReactNode;
  className?: string;
}

function Option({ active, onSelect, children, className }: OptionProps) {
  return (
    <div
      role="option"
      aria-selected={active}
      data-active={active}
      // Keeps the focus in the input; the click selects.
      onMouseDown={(event) => event.preventDefault()}
      onClick={onSelect}
      className={cn(
        "group/option flex cursor-pointer items-center gap-2 rounded-xl px-2 py-1.5 text-sm hover:bg-glass-heavy data-[active=true]:bg-glass-heavy",
        className,
      )}
    >
      {children}
    </div>
  );
}

function Heading({ icon, children }: { icon?: ReactNode; children: ReactNode }) {
  return (
    <div className="flex items-center gap-1.5 px-2 pt-1.5 pb-1 text-xs font-semibold tracking-wide text-muted-foreground uppercase">
      {icon}
      {children}
    </div>
  );
}

const Separator = () => <div role="separator" className="my-1 h-px bg-glass-border" />;

interface RecentOptionProps {
  recent: RecentSearch;
  active: boolean;
  select: (recent: RecentSearch) => void;
  remove: (gameName: string, tagLine: string) => void;
}

export const RecentOption = memo(function RecentOption({ recent, active, select, remove }: RecentOptionProps) {
  const icon = useAsset({ type: "ProfileIcon", icon_id: recent.profileIconId });
  return (
    <Option active={active} onSelect={() => select(recent)}>
      {icon ? (
        <img src={icon} alt="" className="size-6 rounded-full" draggable={false} />
      ) : (
        <span className="size-6 rounded-full bg-muted" />
      )}
      <span className="min-w-0 flex-1 truncate">
        {recent.gameName}
        <span className="text-muted-foreground">#{recent.tagLine}</span>
      </span>
      <span className="text-[0.625rem] text-muted-foreground uppercase">{recent.region}</span>
      <button
        type="button"
        tabIndex={-1}
        aria-label={`Remove ${recent.gameName}#${recent.tagLine}`}
        onClick={(event) => {
          event.stopPropagation();
          remove(recent.gameName, recent.tagLine);
        }}
        className="invisible rounded-full p-0.5 text-muted-foreground group-hover/option:visible hover:text-foreground"
      >
        <X className="size-3" />
      </button>
    </Option>
  );
});

interface ChampionOptionProps {
  champion: ChampionEntry;
  active: boolean;
  select: (champion: ChampionEntry) => void;
}

export const ChampionOption = memo(function ChampionOption({ champion, active, select }: ChampionOptionProps) {
  return (
    <Option active={active} onSelect={() => select(champion)}>
      <ChampionImage championId={champion.id} name={champion.name} className="size-6" />
      <span className="truncate">{champion.name}</span>
    </Option>
  );
});

export function PlayerSearch() {
  const navigate = useNavigate();
  const { recents, addRecent, removeRecent } = useRecentSearches();
  const champions = useChampionList().data;
  const [input, setInput] = useState("");
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(0);
  const [searching, setSearching] = useState(false);
  const [error, setError] = useState("");
  const sentOpened = useRef(false);
  const box = useRef<HTMLDivElement>(null);
  const field = useRef<HTMLInputElement>(null);

  const parsed = useMemo(() => parseSearch(input), [input]);
  const { text, gameName, tagLine, canSearch } = parsed;
  const recentList = useMemo(() => recentMatches(recents, parsed), [recents, parsed]);
  const championList = useMemo(() => championMatches(champions, parsed), [champions, parsed]);
  const optionCount = recentList.length + championList.length + (text === "" ? 0 : 1);
  const shown = open && optionCount > 0;

  useEffect(() => setActive(0), [optionCount]);

  const openSearch = () => {
    setOpen(true);
    if (!sentOpened.current) {
      sentOpened.current = true;
      track("search.opened");
    }
  };
  const close = useCallback(() => {
    setOpen(false);
    sentOpened.current = false;
  }, []);

  useEffect(() => {
    if (!open) return;
    const outside = (event: MouseEvent) => {
      if (event.target instanceof Node && !box.current?.contains(event.target)) close();
    };
    document.addEventListener("mousedown", outside);
    return () => document.removeEventListener("mousedown", outside);
  }, [open, close]);

  const openProfile = useCallback(
    (entry: Omit<RecentSearch, "timestamp">) => {
      void addRecent(entry);
      close();
      setInput("");
      void navigate(profilePath(entry.region, entry.gameName, entry.tagLine));
    },
    [addRecent, close, navigate],
  );

  const selectChampion = useCallback(
    (champion: ChampionEntry) => {
      track("search.champion_selected", { slug: champion.slug });
      close();
      setInput("");
      void navigate(championPath(champion.slug));
    },
    [close, navigate],
  );

  const lookup = async () => {
    if (!canSearch) {
      field.current?.focus();
      return;
    }
    setSearching(true);
    setError("");
    try {
      const found = await invokeReported("api_find_summoner", { gameName, tagLine });
      track("search.player_selected", { region: found.region });
      openProfile({ region: found.region, gameName: found.gameName, tagLine: found.tagLine, profileIconId: found.profileIconId });
    } catch (failure) {
      const message = lookupFailure(failure);
      if (message.toLowerCase().includes("not found")) track("search.player_not_found");
      setError(message);
    } finally {
      setSearching(false);
    }
  };

  const take = (index: number) => {
    const recent = recentList[index];
    if (recent) return openProfile(recent);
    const champion = championList[index - recentList.length];
    if (champion) return selectChampion(champion);
    void lookup();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "ArrowDown") {
      event.preventDefault();
      setActive((index) => Math.max(0, Math.min(index + 1, optionCount - 1)));
    } else if (event.key === "ArrowUp") {
      event.preventDefault();
      setActive((index) => Math.max(index - 1, 0));
    } else if (event.key === "Enter") {
      event.preventDefault();
      if (shown) take(active);
      else if (canSearch) void lookup();
    } else if (event.key === "Escape") {
      close();
      field.current?.blur();
    }
  };

  const summonerIndex = recentList.length + championList.length;
  return (
    <div ref={box} data-slot="player-search" className="relative">
      <div className="flex h-7 w-80 items-center gap-2 rounded-2xl border border-glass-border bg-glass px-2.5 focus-within:border-ring/50">
        {searching ? (
          <LoaderCircle aria-hidden="true" className="size-3.5 shrink-0 animate-spin text-muted-foreground" />
        ) : (
          <Search aria-hidden="true" className="size-3.5 shrink-0 text-muted-foreground" />
        )}
        <input
          ref={field}
          value={input}
          onChange={(event) => {
            setInput(event.target.value);
            setError("");
            openSearch();
          }}
          onFocus={openSearch}
          onKeyDown={onKeyDown}
          placeholder="Search champion or player..."
          role="combobox"
          aria-expanded={shown}
          aria-controls={LISTBOX_ID}
          aria-autocomplete="list"
          spellCheck={false}
          className="h-full min-w-0 flex-1 bg-transparent text-sm outline-none placeholder:text-muted-foreground"
        />
        {input !== "" ? (
          <button
            type="button"
            aria-label="Clear search"
            onClick={() => {
              setInput("");
              setError("");
              field.current?.focus();
            }}
            className="rounded-full p-0.5 text-muted-foreground hover:bg-glass-heavy hover:text-foreground"
          >
            <X className="size-3" />
          </button>
        ) : null}
      </div>
      {shown ? (
        <div
          id={LISTBOX_ID}
          role="listbox"
          className="absolute top-full left-1/2 z-50 mt-1.5 w-72 -translate-x-1/2 rounded-2xl border border-glass-border bg-panel-dense p-1 shadow-panel backdrop-blur-glass-heavy"
        >
          {recentList.length > 0 ? (
            <>
              <Heading icon={<Clock className="size-3" />}>Recent</Heading>
              {recentList.map((recent, index) => (
                <RecentOption
                  key={`${recent.gameName}#${recent.tagLine}`}
                  recent={recent}
                  active={active === index}
                  select={openProfile}
                  remove={removeRecent}
                />
              ))}
            </>
          ) : null}
          {championList.length > 0 ? (
            <>
              {recentList.length > 0 ? <Separator /> : null}
              <Heading>Champions</Heading>
              {championList.map((champion, index) => (
                <ChampionOption
                  key={champion.id}
                  champion={champion}
                  active={active === recentList.length + index}
                  select={selectChampion}
                />
              ))}
            </>
          ) : null}
          {text !== "" ? (
            <>
              {summonerIndex > 0 ? <Separator /> : null}
              <Heading>Summoner</Heading>
              <Option active={active === summonerIndex} onSelect={() => take(summonerIndex)} className="flex-wrap">
                <User aria-hidden="true" className="size-4 text-muted-foreground" />
                {canSearch ? (
                  <span className="min-w-0 flex-1 truncate">
                    Search <b>{gameName}</b>
                    <span className="text-muted-foreground">#{tagLine}</span>
                  </span>
                ) : (
                  <span className="min-w-0 flex-1 truncate">
                    <b>{gameName}</b> — type{" "}
                    <kbd className="rounded border border-glass-border px-1 text-xs">#TAG</kbd> to search
                  </span>
                )}
                {error !== "" ? (
                  <span data-slot="search-error" className="w-full truncate pl-6 text-xs text-destructive">
                    {error}
                  </span>
                ) : null}
              </Option>
            </>
          ) : null}
        </div>
      ) : null}
    </div>
  );
}
