// The start page: straight to the current saved account's profile, or, without one, a short hint
// once the League client check has ended (so a client about to be found does not flash the hint).
import { useEffect, useRef, useState } from "react";
import { useNavigate } from "react-router";
import { invokeReported } from "../../bridge/commands";
import { BrandLockup } from "../../ui/brand";
import { useCurrentAccount, type SavedAccount } from "./current-account";

export function homeRedirectPath(account: SavedAccount): string {
  const part = encodeURIComponent;
  return `/summoner-profile/${part(account.region.toLowerCase())}/${part(account.gameName)}/${part(account.tagLine)}`;
}

// True once the one connection check of this opening has answered or failed.
function useConnectionCheckSettled(): boolean {
  const [settled, setSettled] = useState(false);
  const check = useRef<Promise<unknown> | null>(null);
  useEffect(() => {
    let current = true;
    check.current ??= invokeReported("lcu_is_connected").catch(() => undefined);
    void check.current.then(() => {
      if (current) setSettled(true);
    });
    return () => {
      current = false;
    };
  }, []);
  return settled;
}

export function HomeView() {
  const { currentAccount, hydrated } = useCurrentAccount();
  const settled = useConnectionCheckSettled();
  const navigate = useNavigate();
  const target = currentAccount ? homeRedirectPath(currentAccount) : null;

  useEffect(() => {
    if (target) void navigate(target, { replace: true });
  }, [target, navigate]);

  if (target || !settled || !hydrated) return null;
  return (
    <section data-slot="home-hint" className="flex min-h-[60vh] flex-col items-center justify-center gap-6 text-center">
      <BrandLockup size="xl" />
      <p className="max-w-md text-sm text-muted-foreground">
        Open the League client or search a summoner above to begin. Runes and summoner spells auto-import during
        champ select in every queue when enabled in Settings.
      </p>
    </section>
  );
}
