import * as SelectPrimitive from "@radix-ui/react-select";
import { Check, ChevronDown } from "lucide-react";
import { memo } from "react";
import type { BuildMode } from "../bridge/types";
import { cn } from "../ui/cn";
import { BUILD_MODES, RANK_OPTIONS, REGION_OPTIONS, ROLE_OPTIONS, type FilterOption, type RankId, type RegionId, type RoleOptionId } from "./options";

export interface OptionSelectProps<Id extends string> {
  value: Id;
  onChange: (value: Id) => void;
  options: readonly FilterOption<Id>[];
  label: string;
  className?: string;
}

function OptionSelectImpl<Id extends string>({ value, onChange, options, label, className }: OptionSelectProps<Id>) {
  const anyIcon = options.some((option) => option.icon);
  const iconSlot = (option: FilterOption<Id>) => {
    if (!anyIcon) return null;
    const Icon = option.icon;
    return Icon ? <Icon className="size-4 shrink-0" /> : <span className="size-4 shrink-0" aria-hidden="true" />;
  };
  const chosen = options.find((option) => option.id === value);
  return (
    <SelectPrimitive.Root value={value} onValueChange={(next) => onChange(next as Id)}>
      <SelectPrimitive.Trigger
        aria-label={label}
        data-slot="option-select-trigger"
        className={cn(
          "inline-flex h-8 items-center gap-1.5 rounded-2xl border border-glass-border bg-glass px-3 text-sm outline-none transition-colors hover:bg-glass-heavy focus-visible:ring-[3px] focus-visible:ring-ring/30 data-[state=open]:bg-glass-heavy",
          className,
        )}
      >
        {chosen ? iconSlot(chosen) : null}
        <SelectPrimitive.Value />
        <SelectPrimitive.Icon asChild>
          <ChevronDown className="size-4 opacity-60" />
        </SelectPrimitive.Icon>
      </SelectPrimitive.Trigger>
      <SelectPrimitive.Portal>
        <SelectPrimitive.Content
          position="popper"
          side="bottom"
          align="start"
          sideOffset={4}
          data-slot="option-select-content"
          className="pop-panel z-50 max-h-(--radix-select-content-available-height) min-w-(--radix-select-trigger-width) overflow-hidden rounded-2xl border border-glass-border bg-panel p-1 text-sm shadow-panel backdrop-blur-glass-heavy"
        >
          <SelectPrimitive.Viewport>
            {options.map((option) => (
              <SelectPrimitive.Item
                key={option.id}
                value={option.id}
                className="relative flex cursor-default items-center gap-2 rounded-xl py-1.5 pr-8 pl-2 outline-none select-none data-[highlighted]:bg-glass-heavy"
              >
                {iconSlot(option)}
                <SelectPrimitive.ItemText>{option.label}</SelectPrimitive.ItemText>
                <SelectPrimitive.ItemIndicator className="absolute right-2 inline-flex items-center">
                  <Check className="size-4" />
                </SelectPrimitive.ItemIndicator>
              </SelectPrimitive.Item>
            ))}
          </SelectPrimitive.Viewport>
        </SelectPrimitive.Content>
      </SelectPrimitive.Portal>
    </SelectPrimitive.Root>
  );
}

// Memoised: a closed select still renders every option (the shown value is read from them), and
// the views around it re-render for every champion-select event.
export const OptionSelect = memo(OptionSelectImpl) as typeof OptionSelectImpl;

type SelectProps<Id extends string> = Omit<OptionSelectProps<Id>, "options" | "label">;

export const BuildModeSelect = (props: SelectProps<BuildMode>) => (
  <OptionSelect {...props} options={BUILD_MODES} label="Build mode" />
);

export const OpponentRoleSelect = (props: SelectProps<RoleOptionId>) => (
  <OptionSelect {...props} options={ROLE_OPTIONS} label="Opponent role" />
);

export const RankSelect = (props: SelectProps<RankId>) => <OptionSelect {...props} options={RANK_OPTIONS} label="Rank" />;

export const RegionSelect = (props: SelectProps<RegionId>) => (
  <OptionSelect {...props} options={REGION_OPTIONS} label="Region" />
);
