import type { ComponentProps } from "react";
import { cn } from "./cn";

export const DISPLAY_NAME = "Pravik";

export interface CrestLogoProps extends Omit<ComponentProps<"svg">, "children"> {
  size?: number;
  // Marks the chevron, peak and bar for the splash animation.
  segmented?: boolean;
}

export function CrestLogo({ size = 64, segmented = false, className, ...props }: CrestLogoProps) {
  const part = (name: string) => (segmented ? { "data-crest-part": name } : {});
  return (
    <svg
      role="img"
      aria-label={DISPLAY_NAME}
      viewBox="0 0 256 256"
      width={size}
      height={size}
      data-slot="crest-logo"
      className={cn("shrink-0", className)}
      {...props}
    >
      <defs>
        <clipPath id="pv-crest-clip">
          <rect width="256" height="256" rx="58" />
        </clipPath>
        <linearGradient id="pv-crest-bg" x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor="oklch(0.24 0.10 280)" />
          <stop offset="1" stopColor="oklch(0.08 0.02 270)" />
        </linearGradient>
        <linearGradient id="pv-crest-peak" x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor="oklch(0.88 0.10 250)" />
          <stop offset="1" stopColor="oklch(0.55 0.15 260)" />
        </linearGradient>
      </defs>
      <g clipPath="url(#pv-crest-clip)">
        <rect width="256" height="256" fill="url(#pv-crest-bg)" />
        <g transform="translate(128 142)">
          <path {...part("chevron")} d="M -84 50 L 0 -78 L 84 50 L 56 50 L 0 -34 L -56 50 Z" fill="white" fillOpacity="0.92" />
          <path {...part("peak")} d="M -36 30 L 0 -28 L 36 30 Z" fill="url(#pv-crest-peak)" />
          <rect {...part("bar")} x="-84" y="56" width="168" height="6" rx="3" fill="oklch(0.78 0.12 250)" />
        </g>
        <rect x="0.5" y="0.5" width="255" height="255" rx="57.5" fill="none" stroke="white" strokeOpacity="0.08" />
      </g>
    </svg>
  );
}

const WORDMARK_SIZES = { sm: "text-lg", md: "text-2xl", lg: "text-4xl", xl: "text-6xl" } as const;
export type BrandSize = keyof typeof WORDMARK_SIZES;

// The display name in the brand font, as two runs: the name's last letters in the accent colour.
export function Wordmark({ size = "md", className, ...props }: ComponentProps<"span"> & { size?: BrandSize }) {
  return (
    <span
      role="img"
      aria-label={DISPLAY_NAME}
      data-slot="wordmark"
      className={cn(
        "font-brand leading-none tracking-[0.04em] text-foreground uppercase",
        WORDMARK_SIZES[size],
        className,
      )}
      {...props}
    >
      <span aria-hidden="true">{DISPLAY_NAME.slice(0, 4)}</span>
      <span aria-hidden="true" className="text-primary">
        {DISPLAY_NAME.slice(4)}
      </span>
    </span>
  );
}

const LOCKUP = {
  sm: { crest: 28, gap: "gap-2.5" },
  md: { crest: 44, gap: "gap-3.5" },
  lg: { crest: 64, gap: "gap-5" },
  xl: { crest: 96, gap: "gap-7" },
} as const;

export function BrandLockup({ size = "md", className, ...props }: ComponentProps<"div"> & { size?: BrandSize }) {
  return (
    <div data-slot="brand-lockup" className={cn("flex items-center justify-center", LOCKUP[size].gap, className)} {...props}>
      <CrestLogo size={LOCKUP[size].crest} />
      <Wordmark size={size} />
    </div>
  );
}
