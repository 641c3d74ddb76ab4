// What the shell reports about the application itself.
import { invoke } from "../commands";

export function getVersion(): Promise<string> {
  return invoke("plugin:app|version");
}

export function getName(): Promise<string> {
  return invoke("plugin:app|name");
}

export function getIdentifier(): Promise<string> {
  return invoke("plugin:app|identifier");
}
