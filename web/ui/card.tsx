import type { ComponentProps } from "react";
import { cn } from "./cn";

// No backdrop blur: a card lies in the page's flow, with only the page's own still background (or
// another card) behind it, of which a blur shows nothing; and the web view has been seen to leave
// the content of blurred cards unpainted once the animations inside them end. It keeps the
// stacking context the blur gave.
export function Card({ className, size = "default", ...props }: ComponentProps<"div"> & { size?: "default" | "sm" }) {
  return (
    <div
      data-slot="card"
      data-size={size}
      className={cn(
        "group/card flex flex-col gap-6 overflow-hidden rounded-3xl border border-glass-border bg-glass py-6 text-sm text-card-foreground shadow-glass isolate data-[size=sm]:gap-4 data-[size=sm]:py-4 has-[>img:first-child]:pt-0",
        className,
      )}
      {...props}
    />
  );
}

export function CardHeader({ className, ...props }: ComponentProps<"div">) {
  return (
    <div
      data-slot="card-header"
      className={cn("grid auto-rows-min items-start gap-1.5 px-6 group-data-[size=sm]/card:px-4", className)}
      {...props}
    />
  );
}

export function CardTitle({ className, ...props }: ComponentProps<"div">) {
  return <div data-slot="card-title" className={cn("text-base font-medium leading-snug", className)} {...props} />;
}

export function CardDescription({ className, ...props }: ComponentProps<"div">) {
  return <div data-slot="card-description" className={cn("text-sm text-muted-foreground", className)} {...props} />;
}

export function CardContent({ className, ...props }: ComponentProps<"div">) {
  return <div data-slot="card-content" className={cn("px-6 group-data-[size=sm]/card:px-4", className)} {...props} />;
}
