// The preferences of "settings.json", saved as they change, and the update controls.
import { useEffect, useState, type ReactNode } from "react";
import { useDdVersion } from "../../bridge/queries/dd-version";
import { RankSelect, RegionSelect } from "../../filters/option-select";
import {
  useAutoImportSettings,
  useAutoUpdateSettings,
  useChampSelectSettings,
  usePickSuggestionSettings,
  useTelemetrySettings,
} from "../../persistence/settings";
import { getAppVersion } from "../../telemetry/app-version";
import { track } from "../../telemetry/events";
import { setTelemetryEnabled } from "../../telemetry/telemetry";
import { checkForUpdates } from "../../telemetry/updates";
import { BrandLockup } from "../../ui/brand";
import { Button } from "../../ui/button";
import { Card, CardContent } from "../../ui/card";
import { SettingRow, SwitchRow } from "./controls";

const UNKNOWN = "—";

// "14.23.1" shows as "14.23".
export function patchOf(version: string): string {
  return version.split(".").slice(0, 2).join(".");
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section data-slot="settings-section" className="flex flex-col">
      <h2 className="mb-1 text-xs font-semibold tracking-wide text-muted-foreground uppercase">{title}</h2>
      <div className="flex flex-col divide-y divide-glass-border">{children}</div>
    </section>
  );
}

const Figure = ({ children }: { children: ReactNode }) => (
  <span className="font-mono text-sm text-muted-foreground tabular-nums">{children}</span>
);

function useAppVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    getAppVersion().then(
      (known) => live && setVersion(known),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);
  return version;
}

export function SettingsView() {
  const autoImport = useAutoImportSettings();
  const autoUpdate = useAutoUpdateSettings();
  const telemetry = useTelemetrySettings();
  const pickSuggestions = usePickSuggestionSettings();
  const champSelect = useChampSelectSettings();
  const appVersion = useAppVersion();
  const patch = useDdVersion().data;
  const [checking, setChecking] = useState(false);

  const checkNow = async () => {
    setChecking(true);
    try {
      await checkForUpdates();
    } finally {
      setChecking(false);
    }
  };

  const switchTelemetry = (enabled: boolean) => {
    void telemetry.update({ enabled });
    setTelemetryEnabled(enabled);
    // Switching off sends its own event, before capturing stops.
    if (enabled) track("settings.telemetry_toggled", { enabled: true });
  };

  return (
    <div data-view="settings" className="flex flex-col gap-5 py-6">
      <div className="flex items-center justify-between">
        <BrandLockup size="md" />
        <span className="text-xs tracking-[0.12em] text-muted-foreground uppercase">Settings</span>
      </div>
      <Card>
        <CardContent className="flex flex-col gap-6">
          <header className="flex flex-col gap-1">
            <h1 className="text-xl font-semibold">Settings</h1>
            <p className="text-sm text-muted-foreground">Preferences are saved locally.</p>
          </header>

          <Section title="Defaults">
            <SettingRow
              label="Default rank"
              description="Rank bucket used across the tierlist, champion pages, and champ select."
              control={<RankSelect value={autoImport.tier} onChange={(tier) => void autoImport.update({ tier })} />}
            />
            <SettingRow
              label="Default region"
              description="Region bucket used across the tierlist, champion pages, and champ select."
              control={<RegionSelect value={autoImport.region} onChange={(region) => void autoImport.update({ region })} />}
            />
          </Section>

          <Section title="Auto-import">
            <SwitchRow
              label="Enable auto-import"
              description="Automatically apply runes and summoners during champ select in every queue."
              checked={autoImport.enabled}
              onChange={(enabled) => {
                track("settings.auto_import_toggled", { enabled });
                void autoImport.update({ enabled });
              }}
            />
          </Section>

          <Section title="Champ select">
            <SwitchRow
              label="Show build while hovering"
              description="Show runes, spells, and items before locking in. Auto-import still follows its own setting."
              checked={champSelect.showHoverBuild}
              onChange={(showHoverBuild) => void champSelect.update({ showHoverBuild })}
            />
          </Section>

          <Section title="Pick suggestions">
            <SwitchRow
              label="Only favorable matchups in my pool"
              description="Off includes familiar champions in tougher drafts. On requires favorable matchup data against the revealed enemy team."
              checked={pickSuggestions.favorableOnly}
              onChange={(favorableOnly) => void pickSuggestions.update({ favorableOnly })}
            />
          </Section>

          <Section title="Updates">
            <SettingRow
              label="Current version"
              description="The build of PRAVIK you're running."
              control={<Figure>{appVersion === null ? UNKNOWN : `v${appVersion}`}</Figure>}
            />
            <SettingRow
              label="League patch"
              description="Current League of Legends patch."
              control={<Figure>{patch ? patchOf(patch) : UNKNOWN}</Figure>}
            />
            <SwitchRow
              label="Check for updates automatically"
              description="Checks on launch and every 6 hours while the app is open."
              checked={autoUpdate.enabled}
              onChange={(enabled) => {
                track("settings.auto_update_toggled", { enabled });
                void autoUpdate.update({ enabled });
              }}
            />
            <SettingRow
              label="Check now"
              description="Manually check for a new release."
              control={
                <Button variant="outline" size="sm" disabled={checking} onClick={() => void checkNow()}>
                  {checking ? "Checking…" : "Check"}
                </Button>
              }
            />
          </Section>

          <Section title="Telemetry">
            <p className="pb-1 text-sm text-muted-foreground">
              Send anonymous usage and crash reports to Pravik. Riot IDs and summoner names are scrubbed before anything is sent.
            </p>
            <SwitchRow label="Send anonymous usage and crash reports" checked={telemetry.enabled} onChange={switchTelemetry} />
          </Section>
        </CardContent>
      </Card>
    </div>
  );
}
