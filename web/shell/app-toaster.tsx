// The toast area, at the bottom right, in the theme's popover colours.
import { CircleCheck, Info, LoaderCircle, OctagonX, TriangleAlert } from "lucide-react";
import type { CSSProperties } from "react";
import { Toaster, type ToasterProps } from "sonner";

const TOAST_COLOURS = {
  "--normal-bg": "var(--popover)",
  "--normal-text": "var(--popover-foreground)",
  "--normal-border": "var(--border)",
  "--border-radius": "var(--radius)",
} as CSSProperties;

export function AppToaster(props: ToasterProps) {
  return (
    <Toaster
      theme="dark"
      className="toaster group"
      toastOptions={{ className: "cn-toast" }}
      icons={{
        success: <CircleCheck className="size-4" />,
        info: <Info className="size-4" />,
        warning: <TriangleAlert className="size-4" />,
        error: <OctagonX className="size-4" />,
        loading: <LoaderCircle className="size-4 animate-spin" />,
      }}
      style={TOAST_COLOURS}
      {...props}
    />
  );
}
