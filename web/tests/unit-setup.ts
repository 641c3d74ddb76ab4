// Run before every unit test file. Vitest has no global afterEach here, so Testing Library cannot
// unmount by itself: without this, trees of earlier tests stay mounted in the shared environment
// and their effects and timers keep calling whatever bridge a later test installs.
import { cleanup } from "@testing-library/react";
import { afterEach } from "vitest";

afterEach(cleanup);
