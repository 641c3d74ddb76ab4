// The fakes that run in the launcher's own process (the League Client runs as a child of its own;
// see league-launch.mjs).
import { analyticsKind } from './analytics.mjs';
import { proxyKind } from './proxy.mjs';
import { staticKind } from './static.mjs';
import { statsKind } from './stats.mjs';
import { updateKind } from './update.mjs';

export const KINDS = {
  static: staticKind,
  stats: statsKind,
  proxy: proxyKind,
  analytics: analyticsKind,
  update: updateKind,
};
