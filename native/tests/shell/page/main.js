// Records what the content security policy let through, for the window tests to read.
const probe = { eval: "allowed", injectedInline: false, staticInline: window.staticInlineRan === true };
try {
  // eslint-disable-next-line no-eval
  eval("1 + 1");
} catch (e) {
  probe.eval = e instanceof EvalError ? "blocked" : `failed: ${e}`;
}
const injected = document.createElement("script");
injected.textContent = "window.injectedInlineRan = true;";
document.head.appendChild(injected);
probe.injectedInline = window.injectedInlineRan === true;
window.cspProbe = probe;
window.fixtureReady = true;
