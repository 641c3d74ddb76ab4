// Browser keys that make no sense in a desktop window (reload, find, print, caret browsing, the
// developer tools) and the browser's context menu. Only the web view's default action is
// cancelled: the page's own handlers still see the key.

export const RESERVED_KEYS: ReadonlySet<string> = new Set(["F3", "F5", "F7", "F12"]);
export const RESERVED_CTRL_KEYS: ReadonlySet<string> = new Set(["r", "f", "g", "p", "u"]);
// The same letters by position, so the combinations hold with Shift and on other layouts.
const RESERVED_CTRL_CODES: ReadonlySet<string> = new Set(["KeyR", "KeyF", "KeyG", "KeyP", "KeyU"]);

// Synthetic key events (autofill, input methods, scripts) may come without a key or a code.
export function isReservedKey(event: Partial<Pick<KeyboardEvent, "key" | "code" | "ctrlKey" | "metaKey">>): boolean {
  const key = typeof event.key === "string" ? event.key : "";
  if (RESERVED_KEYS.has(key)) return true;
  if (!event.ctrlKey && !event.metaKey) return false;
  return RESERVED_CTRL_KEYS.has(key.toLowerCase()) || RESERVED_CTRL_CODES.has(typeof event.code === "string" ? event.code : "");
}

// Installed once when the page starts; never removed. The context menu stays in development
// builds, where it opens the inspector.
export function blockReservedKeys(target: Window = window, blockContextMenu = import.meta.env.PROD): void {
  target.addEventListener(
    "keydown",
    (event) => {
      if (isReservedKey(event)) event.preventDefault();
    },
    { capture: true },
  );
  if (blockContextMenu) target.addEventListener("contextmenu", (event) => event.preventDefault(), { capture: true });
}
