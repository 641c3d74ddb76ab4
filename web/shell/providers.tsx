// The providers every view runs under, outermost first.
import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { StrictMode, type ReactNode } from "react";
import { MemoryRouter } from "react-router";
import { AssetProvider, type AssetResolver } from "../bridge/assets";
import { queryClient as pageQueryClient } from "../bridge/query-client";
import { TooltipProvider } from "../ui/tooltip";

export interface ProvidersProps {
  children: ReactNode;
  // Tests hand in fresh ones; the page uses its own for its whole life.
  client?: QueryClient;
  resolver?: AssetResolver;
  initialPath?: string;
}

export function Providers({ children, client = pageQueryClient, resolver, initialPath = "/" }: ProvidersProps) {
  return (
    <StrictMode>
      <QueryClientProvider client={client}>
        <MemoryRouter initialEntries={[initialPath]}>
          <AssetProvider resolver={resolver}>
            <TooltipProvider>{children}</TooltipProvider>
          </AssetProvider>
        </MemoryRouter>
      </QueryClientProvider>
    </StrictMode>
  );
}
