import * as SliderPrimitive from "@radix-ui/react-slider";
import type { ComponentProps } from "react";
import { cn } from "./cn";

// A value bar without a thumb: a rounded track with the range filled in the accent colour.
export function Slider({
  className,
  rangeClassName,
  trackClassName,
  min = 0,
  max = 100,
  ...props
}: ComponentProps<typeof SliderPrimitive.Root> & { rangeClassName?: string; trackClassName?: string }) {
  return (
    <SliderPrimitive.Root
      data-slot="slider"
      min={min}
      max={max}
      className={cn("relative flex w-full touch-none items-center select-none", className)}
      {...props}
    >
      <SliderPrimitive.Track
        data-slot="slider-track"
        className={cn("relative h-2 w-full grow overflow-hidden rounded-full bg-glass-heavy", trackClassName)}
      >
        <SliderPrimitive.Range data-slot="slider-range" className={cn("absolute h-full bg-primary", rangeClassName)} />
      </SliderPrimitive.Track>
    </SliderPrimitive.Root>
  );
}
