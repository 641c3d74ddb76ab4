// The shell's self-updater. A package is verified against the configured key before anything is
// written; a failed stage rejects with a text naming it.
import { invoke, type UpdateMetadata } from "../commands";

export class Update {
  readonly rid: number;
  readonly version: string;
  readonly currentVersion: string;
  readonly body: string | null;
  readonly date: string | null;

  constructor(metadata: UpdateMetadata) {
    this.rid = metadata.rid;
    this.version = metadata.version;
    this.currentVersion = metadata.currentVersion;
    this.body = metadata.body;
    this.date = metadata.date;
  }

  download(): Promise<null> {
    return invoke("plugin:updater|download", { rid: this.rid });
  }

  install(): Promise<null> {
    return invoke("plugin:updater|install", { rid: this.rid });
  }

  downloadAndInstall(): Promise<null> {
    return invoke("plugin:updater|download_and_install", { rid: this.rid });
  }
}

// The newer version the update feed offers, or null when this one is current.
export async function checkForUpdate(): Promise<Update | null> {
  const metadata = await invoke("plugin:updater|check");
  return metadata === null ? null : new Update(metadata);
}
