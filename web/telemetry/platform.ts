// The operating system and processor of the web view, from its user agent.

const has = (text: string, ...needles: string[]) => needles.some((needle) => text.includes(needle.toLowerCase()));

export function osOf(userAgent: string): "macos" | "windows" | "linux" | "unknown" {
  const ua = userAgent.toLowerCase();
  if (has(ua, "Mac OS X", "Macintosh")) return "macos";
  if (has(ua, "Windows")) return "windows";
  if (has(ua, "Linux")) return "linux";
  return "unknown";
}

export function archOf(userAgent: string): "arm64" | "x86_64" | "unknown" {
  const ua = userAgent.toLowerCase();
  if (has(ua, "arm64", "aarch64")) return "arm64";
  if (has(ua, "x86_64", "x64", "Win64", "WOW64", "Intel")) return "x86_64";
  return "unknown";
}
