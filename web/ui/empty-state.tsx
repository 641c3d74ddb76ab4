import type { ReactNode } from "react";
import { Card, CardContent } from "./card";
import { cn } from "./cn";

export interface EmptyStateProps {
  icon?: ReactNode;
  title: ReactNode;
  description?: ReactNode;
  action?: ReactNode;
  tone?: "muted" | "destructive";
  asCard?: boolean;
  className?: string;
}

export function EmptyState({ icon, title, description, action, tone = "muted", asCard = true, className }: EmptyStateProps) {
  const body = (
    <div
      data-slot="empty-state"
      className={cn("mx-auto flex max-w-sm flex-col items-center gap-2 text-center", !asCard && className)}
    >
      {icon && (
        <div
          className={cn(
            "[&_svg]:size-10",
            tone === "destructive" ? "text-destructive" : "text-muted-foreground",
          )}
        >
          {icon}
        </div>
      )}
      <div className="font-medium">{title}</div>
      {description && <div className="text-sm break-words text-muted-foreground">{description}</div>}
      {action}
    </div>
  );
  if (!asCard) return body;
  return (
    <Card className={className}>
      <CardContent className="py-16">{body}</CardContent>
    </Card>
  );
}
