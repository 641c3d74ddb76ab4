// What the views page keeps of the page telemetry, and what it lets the page tests change.
import type { AutoImportPreference } from "../../../persistence/preferences";

export interface ViewsRecord {
  tracked: { event: string; properties: Readonly<Record<string, unknown>> }[];
  errors: { error: string; properties: Readonly<Record<string, unknown>> }[];
}

export interface ViewsControl {
  updateAutoImport(patch: Partial<AutoImportPreference>): Promise<void>;
}
