// Query clients for unit tests. The unit test files share one environment, so a query still
// retrying when its test ends would fail later into the telemetry sink (or the fake bridge) of
// another test. Every client made here is cleared once each test ends, which cancels its queries
// without a report.
import type { QueryClient } from "@tanstack/react-query";
import { createQueryClient } from "../bridge/query-client";

const clients = new Set<QueryClient>();

export function createTestQueryClient(): QueryClient {
  const client = createQueryClient();
  clients.add(client);
  return client;
}

export function clearTestQueryClients(): void {
  for (const client of clients) client.clear();
  clients.clear();
}
