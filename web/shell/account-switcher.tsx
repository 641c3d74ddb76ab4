// The saved accounts in the navigation bar: the current one as a chip (bright while it is the
// account logged into the League client), a switch to the others, and their profiles.
import * as PopoverPrimitive from "@radix-ui/react-popover";
import { useQuery } from "@tanstack/react-query";
import { ChevronDown, X } from "lucide-react";
import { useState } from "react";
import { useNavigate } from "react-router";
import { useAsset } from "../bridge/assets";
import { useLcuConnected } from "../bridge/live-stores";
import { currentSummonerQuery } from "../bridge/queries/current-summoner";
import { useSavedAccounts } from "../persistence/accounts";
import type { SavedAccount } from "../persistence/saved-accounts";
import { Badge } from "../ui/badge";
import { cn } from "../ui/cn";
import { Tooltip, TooltipContent, TooltipTrigger } from "../ui/tooltip";
import { platformLabel } from "./platform-labels";
import { profilePath } from "./player-search-model";

const TRIGGER = "inline-flex h-9 items-center gap-2 rounded-2xl px-3 text-sm outline-none transition-colors";

export function accountProfilePath(account: Pick<SavedAccount, "region" | "gameName" | "tagLine">): string {
  return profilePath(account.region.toLowerCase(), account.gameName, account.tagLine);
}

function ProfileIcon({ iconId, size, className }: { iconId: number; size: number; className?: string }) {
  const url = useAsset({ type: "ProfileIcon", icon_id: iconId });
  const box = cn("shrink-0 rounded-full", className);
  const style = { width: size, height: size };
  return url ? (
    <img src={url} alt="" style={style} className={box} draggable={false} />
  ) : (
    <span style={style} className={cn("bg-glass", box)} />
  );
}

export function AccountChip({ account, isLive }: { account: SavedAccount; isLive: boolean }) {
  return (
    <span data-slot="account-chip" data-live={isLive} className={cn("flex items-center gap-2", !isLive && "text-muted-foreground")}>
      <ProfileIcon iconId={account.profileIconId} size={24} />
      <span className="font-medium">{account.gameName}</span>
      <span className="opacity-70">#{account.tagLine}</span>
    </span>
  );
}

interface AccountRowProps {
  account: SavedAccount;
  isCurrent: boolean;
  onSelect: (puuid: string) => void;
  onRemove: (puuid: string) => void;
}

export function AccountRow({ account, isCurrent, onSelect, onRemove }: AccountRowProps) {
  return (
    <div
      role="button"
      tabIndex={0}
      data-slot="account-row"
      data-current={isCurrent}
      onClick={() => onSelect(account.puuid)}
      onKeyDown={(event) => {
        if (event.key === "Enter" || event.key === " ") {
          event.preventDefault();
          onSelect(account.puuid);
        }
      }}
      className={cn(
        "group/row flex cursor-pointer items-center gap-2.5 rounded-xl px-2 py-1.5 text-sm outline-none hover:bg-glass focus-visible:bg-glass",
        isCurrent && "bg-glass",
      )}
    >
      <ProfileIcon iconId={account.profileIconId} size={32} className={cn(isCurrent && "ring-1 ring-primary/60")} />
      <span className="min-w-0 flex-1 truncate">
        {account.gameName}
        <span className="text-muted-foreground">#{account.tagLine}</span>
      </span>
      <Badge variant="outline">{platformLabel(account.region)}</Badge>
      {/* The current row keeps the remove button's room, so that every region badge lines up. */}
      <span className="flex size-5 shrink-0 items-center justify-center">
        {isCurrent ? null : (
          <button
            type="button"
            aria-label={`Remove ${account.gameName}#${account.tagLine}`}
            onClick={(event) => {
              event.stopPropagation();
              onRemove(account.puuid);
            }}
            className="rounded-full p-1 text-muted-foreground opacity-0 group-hover/row:opacity-100 hover:text-foreground focus-visible:opacity-100"
          >
            <X className="size-3" />
          </button>
        )}
      </span>
    </div>
  );
}

export function AccountSwitcher() {
  const connected = useLcuConnected();
  const { accounts, currentAccount, hydrated, setCurrent, removeAccount } = useSavedAccounts();
  const summoner = useQuery({ ...currentSummonerQuery(), enabled: connected });
  const navigate = useNavigate();
  const [open, setOpen] = useState(false);

  if (!hydrated) {
    // Keeps the bar from shifting when the accounts arrive.
    return (
      <span aria-hidden="true" className={cn(TRIGGER, "invisible")}>
        {"\u00a0"}
      </span>
    );
  }
  if (!currentAccount) {
    return (
      <Tooltip delayDuration={150}>
        <TooltipTrigger asChild>
          <span data-slot="account-switcher" className={cn(TRIGGER, "cursor-default text-muted-foreground")}>
            Unknown Summoner
          </span>
        </TooltipTrigger>
        <TooltipContent side="bottom" sideOffset={6}>
          Log in to the League client to find your account
        </TooltipContent>
      </Tooltip>
    );
  }

  const isLive = connected && summoner.data?.puuid === currentAccount.puuid;
  const select = (puuid: string) => {
    const account = accounts.find((saved) => saved.puuid === puuid);
    if (!account) return;
    void setCurrent(puuid);
    setOpen(false);
    void navigate(accountProfilePath(account));
  };

  if (accounts.length === 1) {
    return (
      <button type="button" data-slot="account-switcher" className={cn(TRIGGER, "hover:bg-glass")} onClick={() => select(currentAccount.puuid)}>
        <AccountChip account={currentAccount} isLive={isLive} />
      </button>
    );
  }

  const ordered = [currentAccount, ...accounts.filter((account) => account.puuid !== currentAccount.puuid)];
  return (
    <PopoverPrimitive.Root open={open} onOpenChange={setOpen}>
      <PopoverPrimitive.Trigger data-slot="account-switcher" className={cn(TRIGGER, "group hover:bg-glass data-[state=open]:bg-glass")}>
        <AccountChip account={currentAccount} isLive={isLive} />
        <ChevronDown aria-hidden="true" className="size-4 text-muted-foreground transition-transform group-data-[state=open]:rotate-180" />
      </PopoverPrimitive.Trigger>
      <PopoverPrimitive.Portal>
        <PopoverPrimitive.Content
          align="start"
          side="bottom"
          sideOffset={6}
          data-slot="account-list"
          className="pop-panel z-50 max-h-80 w-72 overflow-y-auto rounded-2xl border border-glass-border bg-panel p-1 shadow-panel backdrop-blur-glass-heavy"
        >
          {ordered.map((account) => (
            <AccountRow
              key={account.puuid}
              account={account}
              isCurrent={account.puuid === currentAccount.puuid}
              onSelect={select}
              onRemove={(puuid) => void removeAccount(puuid)}
            />
          ))}
        </PopoverPrimitive.Content>
      </PopoverPrimitive.Portal>
    </PopoverPrimitive.Root>
  );
}
