// What a player sees as a broken layout, read from element boxes in the real window: parts drawn
// over one another, parts outside their container, pictures squeezed below their own size, and
// controls that another element covers (a click would land on that one). Each check runs inside
// the page (its source is sent to the web view) and answers a list of faults, empty when none.

// Resizes the program's window through WebDriver and waits until the page has its new width and
// has painted it.
export async function resizeWindow(session, width, height) {
  await session.wd("POST", `/session/${session.id}/window/rect`, { width, height });
  await session.waitFor((w, h) => innerWidth === w && innerHeight === h, { what: `a ${width}x${height} window`, args: [width, height] });
  await session.executeAsync("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));");
}

// The first match row of the profile: its parts apart and inside it, every picture at its size.
export function matchRowFaults() {
  const row = document.querySelector("[data-slot=match-row]");
  if (!row) return ["no match row"];
  const faults = [];
  const box = (element) => element.getBoundingClientRect();
  const outer = box(row);
  const style = getComputedStyle(row);
  const content = {
    left: outer.left + row.clientLeft + parseFloat(style.paddingLeft),
    right: outer.left + row.clientLeft + row.clientWidth - parseFloat(style.paddingRight),
  };
  const names = ["game-info", "champ-info", "summoner-spells", "runes", "items", "team-1", "team-2"];
  const parts = names.map((name) => [name, row.querySelector(`#${name}`)]);
  for (const [name, element] of parts) {
    if (!element) {
      faults.push(`${name} is missing`);
      continue;
    }
    const b = box(element);
    if (b.left < content.left - 0.5 || b.right > content.right + 0.5) {
      faults.push(`${name} (${Math.round(b.left)}..${Math.round(b.right)}) leaves the row (${Math.round(content.left)}..${Math.round(content.right)})`);
    }
  }
  for (let i = 0; i < parts.length; i++) {
    for (let j = i + 1; j < parts.length; j++) {
      const [a, ea] = parts[i];
      const [b, eb] = parts[j];
      if (!ea || !eb) continue;
      const p = box(ea);
      const q = box(eb);
      const across = Math.min(p.right, q.right) - Math.max(p.left, q.left);
      const down = Math.min(p.bottom, q.bottom) - Math.max(p.top, q.top);
      if (across > 0.5 && down > 0.5) faults.push(`${a} overlaps ${b}`);
    }
  }
  const sized = [
    ["item slot", "#items > div > *", 28],
    ["summoner spell", "#summoner-spells > *", 24],
    ["keystone", "#runes > :first-child", 28],
    ["champion", "#champ-info > :first-child", 48],
  ];
  for (const [what, selector, size] of sized) {
    const found = [...row.querySelectorAll(selector)];
    if (found.length === 0) faults.push(`no ${what}`);
    found.forEach((element, index) => {
      const b = box(element);
      if (Math.abs(b.width - size) > 0.5 || Math.abs(b.height - size) > 0.5) {
        faults.push(`${what} ${index + 1} is ${Math.round(b.width)}x${Math.round(b.height)}, not ${size}x${size}`);
      }
    });
  }
  return faults;
}

// The title bar: its parts apart and inside the window, and each enabled control the element that
// a click on its left edge, its middle or its right edge reaches.
export function titleBarFaults() {
  const bar = document.querySelector("[data-slot=title-bar]");
  if (!bar) return ["no title bar"];
  const faults = [];
  const selectors = {
    crest: "[data-slot=crest-logo]",
    wordmark: "[data-slot=wordmark]",
    status: "[data-slot=live-status]",
    history: "[data-slot=history-buttons]",
    search: "[data-slot=player-search] > :first-child",
    "window buttons": "[data-slot=window-buttons]",
  };
  const parts = Object.entries(selectors)
    .map(([name, selector]) => [name, bar.querySelector(selector)])
    .filter(([, element]) => element);
  for (const name of ["status", "history", "search"]) {
    if (!parts.some(([found]) => found === name)) faults.push(`${name} is missing`);
  }
  for (const [name, element] of parts) {
    const b = element.getBoundingClientRect();
    if (b.left < -0.5 || b.right > innerWidth + 0.5) faults.push(`${name} (${Math.round(b.left)}..${Math.round(b.right)}) leaves the window`);
  }
  for (let i = 0; i < parts.length; i++) {
    for (let j = i + 1; j < parts.length; j++) {
      const p = parts[i][1].getBoundingClientRect();
      const q = parts[j][1].getBoundingClientRect();
      const across = Math.min(p.right, q.right) - Math.max(p.left, q.left);
      const down = Math.min(p.bottom, q.bottom) - Math.max(p.top, q.top);
      if (across > 0.5 && down > 0.5) faults.push(`${parts[i][0]} overlaps ${parts[j][0]}`);
    }
  }
  // A disabled button lets the pointer through by design.
  const controls = [...bar.querySelectorAll("[data-slot=live-status], button:enabled, input")];
  for (const control of controls) {
    const b = control.getBoundingClientRect();
    const y = b.top + b.height / 2;
    for (const x of [b.left + 2, b.left + b.width / 2, b.right - 2]) {
      const hit = document.elementFromPoint(x, y);
      if (!hit || !control.contains(hit)) {
        const name = control.getAttribute("aria-label") ?? control.textContent?.trim() ?? control.tagName;
        faults.push(`"${name}" is covered at x ${Math.round(x)} by ${hit ? `${hit.tagName} ${hit.className}` : "nothing"}`);
        break;
      }
    }
  }
  return faults;
}
