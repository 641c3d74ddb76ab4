// The release content security policy, as the shell sends it with the start page. The page tests
// serve every test page with it, so what the page does is checked against the real policy.
export function releasePolicy(analyticsOrigin: string | null = null): string {
  const directives: [string, string][] = [
    ["default-src", "'self'"],
    ["connect-src", ["'self' ipc: http://ipc.localhost", analyticsOrigin].filter(Boolean).join(" ")],
    ["font-src", "'self' data:"],
    ["img-src", "'self' asset: http://asset.localhost data: blob:"],
    ["script-src", "'self'"],
    ["style-src", "'self' 'unsafe-inline'"],
  ];
  return directives.map(([name, sources]) => `${name} ${sources}`).join("; ");
}
