// A small, made-up champion roster shared by every fake (ids and keys follow the real numbering so
// that icons, picks and statistics line up; every text is written for the tests).
// roles: statistics lane ids, main lane first. damage: share of physical/magic/true damage.
export const CHAMPIONS = [
  { id: 1, key: 'Annie', name: 'Annie', roles: ['middle', 'support'], damage: [0.05, 0.93, 0.02] },
  { id: 11, key: 'MasterYi', name: 'Master Yi', roles: ['jungle'], damage: [0.7, 0.05, 0.25] },
  { id: 12, key: 'Alistar', name: 'Alistar', roles: ['support'], damage: [0.2, 0.75, 0.05] },
  { id: 22, key: 'Ashe', name: 'Ashe', roles: ['bottom', 'support'], damage: [0.85, 0.1, 0.05] },
  { id: 25, key: 'Morgana', name: 'Morgana', roles: ['support', 'middle'], damage: [0.05, 0.92, 0.03] },
  { id: 51, key: 'Caitlyn', name: 'Caitlyn', roles: ['bottom'], damage: [0.9, 0.05, 0.05] },
  { id: 64, key: 'LeeSin', name: 'Lee Sin', roles: ['jungle'], damage: [0.85, 0.1, 0.05] },
  { id: 81, key: 'Ezreal', name: 'Ezreal', roles: ['bottom'], damage: [0.6, 0.38, 0.02] },
  { id: 86, key: 'Garen', name: 'Garen', roles: ['top'], damage: [0.6, 0.0, 0.4] },
  { id: 89, key: 'Leona', name: 'Leona', roles: ['support'], damage: [0.15, 0.8, 0.05] },
  { id: 99, key: 'Lux', name: 'Lux', roles: ['middle', 'support'], damage: [0.03, 0.95, 0.02] },
  { id: 103, key: 'Ahri', name: 'Ahri', roles: ['middle'], damage: [0.05, 0.8, 0.15] },
  { id: 122, key: 'Darius', name: 'Darius', roles: ['top'], damage: [0.8, 0.0, 0.2] },
  { id: 134, key: 'Syndra', name: 'Syndra', roles: ['middle'], damage: [0.02, 0.93, 0.05] },
  { id: 157, key: 'Yasuo', name: 'Yasuo', roles: ['middle', 'top'], damage: [0.9, 0.05, 0.05] },
  { id: 222, key: 'Jinx', name: 'Jinx', roles: ['bottom'], damage: [0.92, 0.05, 0.03] },
  { id: 238, key: 'Zed', name: 'Zed', roles: ['middle'], damage: [0.9, 0.0, 0.1] },
  { id: 254, key: 'Vi', name: 'Vi', roles: ['jungle'], damage: [0.85, 0.05, 0.1] },
  { id: 266, key: 'Aatrox', name: 'Aatrox', roles: ['top'], damage: [0.85, 0.0, 0.15] },
  { id: 412, key: 'Thresh', name: 'Thresh', roles: ['support'], damage: [0.3, 0.65, 0.05] },
].map((c) => ({ ...c, slug: c.key.toLowerCase() }));

export const ROLES = ['top', 'jungle', 'middle', 'bottom', 'support'];

export const byId = (id) => CHAMPIONS.find((c) => c.id === Number(id));
export const bySlug = (slug) => CHAMPIONS.find((c) => c.slug === String(slug).toLowerCase());

// A deterministic number in [0, 1) from any parts, so replies are stable across runs.
export function noise(...parts) {
  let h = 2166136261;
  for (const ch of parts.join('|')) {
    h ^= ch.charCodeAt(0);
    h = Math.imul(h, 16777619) >>> 0;
  }
  h ^= h >>> 13;
  h = Math.imul(h, 0x5bd1e995) >>> 0;
  h ^= h >>> 15;
  return (h >>> 0) / 4294967296;
}

export const round = (x, digits = 2) => Number(x.toFixed(digits));
