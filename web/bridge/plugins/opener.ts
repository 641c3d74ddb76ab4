// Opens links outside the window. The shell allows only http, https, mailto and tel URLs.
import { invoke } from "../commands";

export function openUrl(url: string): Promise<null> {
  return invoke("plugin:opener|open_url", { url });
}

export function revealItemInDir(path: string): Promise<null> {
  return invoke("plugin:opener|reveal_item_in_dir", { path });
}
