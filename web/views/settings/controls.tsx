// The settings view's controls: a labelled row and an on/off switch.
import type { ReactNode } from "react";
import { cn } from "../../ui/cn";

export interface SwitchProps {
  checked: boolean;
  onChange: (checked: boolean) => void;
  id?: string;
  label?: string;
}

export function Switch({ checked, onChange, id, label }: SwitchProps) {
  return (
    <button
      type="button"
      role="switch"
      id={id}
      aria-checked={checked}
      aria-label={label}
      data-slot="switch"
      data-state={checked ? "on" : "off"}
      onClick={() => onChange(!checked)}
      className={cn(
        "relative inline-flex h-6 w-11 shrink-0 items-center rounded-full border border-glass-border outline-none transition-colors focus-visible:ring-[3px] focus-visible:ring-ring/30",
        checked ? "bg-primary/80" : "bg-glass",
      )}
    >
      <span
        aria-hidden="true"
        className={cn(
          "absolute size-4 rounded-full bg-background shadow-md transition-[left] duration-200",
          checked ? "left-6" : "left-1",
        )}
      />
    </button>
  );
}

export interface SettingRowProps {
  label: string;
  description?: string;
  control: ReactNode;
}

export function SettingRow({ label, description, control }: SettingRowProps) {
  return (
    <div data-slot="setting-row" className="flex items-center justify-between gap-4 py-3">
      <div className="flex min-w-0 flex-col gap-0.5">
        <span className="font-medium">{label}</span>
        {description ? <span className="text-sm text-muted-foreground">{description}</span> : null}
      </div>
      <div className="shrink-0">{control}</div>
    </div>
  );
}

// A row whose control is a switch named like the row.
export function SwitchRow({ label, description, checked, onChange }: Omit<SettingRowProps, "control"> & Omit<SwitchProps, "label">) {
  return <SettingRow label={label} description={description} control={<Switch label={label} checked={checked} onChange={onChange} />} />;
}
