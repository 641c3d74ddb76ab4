// The failure class an import's error text is reported under; the text itself is never sent.
export type ImportFailureClass = "lcu_disconnected" | "command_error" | "unknown";

// Refused connections as the native side words them here ("os error 111") and elsewhere ("os error 61").
const DISCONNECTED = ["not connected", "connection refused", "not running", "os error 61", "os error 111", "econnrefused"];

export function classifyImportFailure(text: string): ImportFailureClass {
  const lower = text.toLowerCase();
  if (lower === "") return "unknown";
  return DISCONNECTED.some((needle) => lower.includes(needle)) ? "lcu_disconnected" : "command_error";
}
