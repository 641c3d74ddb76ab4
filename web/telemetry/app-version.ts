// The running version as the shell reports it, asked once and remembered after the first success.
import { getVersion } from "../bridge/plugins/app";

export type AppVersion = () => Promise<string>;

export function createAppVersion(ask: () => Promise<string> = getVersion): AppVersion {
  let known: string | undefined;
  return async () => {
    known ??= await ask();
    return known;
  };
}

let page: AppVersion | null = null;

export function getAppVersion(): Promise<string> {
  page ??= createAppVersion();
  return page();
}

// Tests only.
export function resetAppVersion(): void {
  page = null;
}
