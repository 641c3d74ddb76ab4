// Run before every unit test file. Vitest has no global afterEach here, so Testing Library cannot
// unmount by itself: without this, trees of earlier tests stay mounted in the shared environment
// and their effects and timers keep calling whatever bridge a later test installs.
import { cleanup, configure } from "@testing-library/react";
import { afterEach } from "vitest";
import { clearTestQueryClients } from "./query-clients";

afterEach(() => {
  cleanup();
  clearTestQueryClients();
});
// waitFor and findBy* give up after this long: a second is too short while the page tests'
// browsers share the machine.
configure({ asyncUtilTimeout: 10_000 });
