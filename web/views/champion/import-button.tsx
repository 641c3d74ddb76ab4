// The button that writes the build into the League client, with its pending, done and failed looks.
import { ArrowRightToLine, Check, LoaderCircle } from "lucide-react";
import { Button } from "../../ui/button";
import { Tooltip, TooltipContent, TooltipTrigger } from "../../ui/tooltip";

export type ImportState = "idle" | "pending" | "ok" | "error";

// How long the done and failed looks stay before the button is idle again.
export const IMPORT_OK_MS = 1500;
export const IMPORT_ERROR_MS = 2500;

export interface ImportButtonProps {
  state: ImportState;
  onClick: () => void;
  disabled?: boolean;
}

export function ImportButton({ state, onClick, disabled = false }: ImportButtonProps) {
  const pending = state === "pending";
  const icon = pending ? (
    <LoaderCircle className="animate-spin" aria-hidden="true" />
  ) : state === "ok" ? (
    <Check className="text-emerald-400" aria-hidden="true" />
  ) : (
    <ArrowRightToLine aria-hidden="true" />
  );
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        {/* A disabled button takes no pointer events; the wrapper keeps the tooltip working. */}
        <span className="inline-flex">
          <Button
            variant="ghost"
            size="xs"
            className="rounded-full"
            aria-label="Import to client"
            aria-busy={pending}
            data-slot="import-button"
            data-state={state}
            disabled={disabled || pending}
            onClick={onClick}
          >
            {icon}
            Import
          </Button>
        </span>
      </TooltipTrigger>
      <TooltipContent>{state === "error" ? "Import failed — retry" : "Import to League client"}</TooltipContent>
    </Tooltip>
  );
}
