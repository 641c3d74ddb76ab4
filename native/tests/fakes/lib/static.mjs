// The static-data CDN, the community mirror and the documentation host: three HTTPS origins in one
// process, sharing one request log (entries carry "service": ddragon, cdragon or docs).
import { CHAMPIONS, byId } from '../data/champions.mjs';
import {
  DEFAULT_VERSIONS, QUEUES, championDocument, championListDocument, itemDocument, runesDocument,
  summonerDocument,
} from '../data/gamedata.mjs';
import { HttpError, startHttpsService } from './http.mjs';
import { pngFor, svgFor } from './png.mjs';

const CDN_DOCS = {
  'item.json': itemDocument,
  'summoner.json': summonerDocument,
  'runesReforged.json': runesDocument,
  'champion.json': championListDocument,
};
const VERSIONED_IMAGE_DIRS = ['profileicon', 'champion', 'item', 'spell', 'passive', 'map', 'sprite'];
const GAME_DATA = '/latest/plugins/rcp-be-lol-game-data/global/default/';
const TIERS = ['iron', 'bronze', 'silver', 'gold', 'platinum', 'emerald', 'diamond', 'master',
  'grandmaster', 'challenger', 'unranked'];

// The CDN answers unknown keys the way its object store does.
function denied(key) {
  return { status: 403, body: `<?xml version="1.0" encoding="UTF-8"?>\n<Error><Code>AccessDenied</Code><Message>Access Denied</Message><Key>${key}</Key></Error>`, type: 'application/xml' };
}

function image(ctx, path) {
  if (path.endsWith('.svg')) return ctx.send(200, svgFor(path), { 'content-type': 'image/svg+xml' });
  // Every raster image is served as PNG bytes; the program stores the bytes as they come.
  return ctx.send(200, pngFor(path), { 'content-type': 'image/png', 'cache-control': 'max-age=31536000' });
}

export const staticKind = {
  name: 'static',
  options: { versions: { type: 'string' } },
  async start(opts, { tls, log, overrides }) {
    let versions = opts.versions ? opts.versions.split(',') : [...DEFAULT_VERSIONS];
    const common = { tls, log, overrides };

    const ddragon = await startHttpsService({
      ...common, service: 'ddragon', cors: true,
      handler(ctx) {
        const p = ctx.url.pathname;
        if (p === '/api/versions.json') return ctx.send(200, versions);
        let m = p.match(/^\/cdn\/([^/]+)\/data\/([^/]+)\/([^/]+)$/);
        if (m) {
          const [, v, locale, file] = m;
          const doc = CDN_DOCS[file];
          if (!versions.includes(v) || locale !== 'en_US' || !doc) {
            const d = denied(p.slice(1));
            return ctx.send(d.status, d.body, { 'content-type': d.type });
          }
          return ctx.send(200, doc(v));
        }
        m = p.match(/^\/cdn\/([^/]+)\/img\/([^/]+)\/([^/]+\.(png|jpg))$/);
        if (m && versions.includes(m[1]) && VERSIONED_IMAGE_DIRS.includes(m[2])) return image(ctx, p);
        if (/^\/cdn\/img\/champion\/(splash|loading)\/[A-Za-z]+_\d+\.jpg$/.test(p)) return image(ctx, p);
        if (/^\/cdn\/img\/perk-images\/Styles\/.+\.png$/.test(p)) return image(ctx, p);
        const d = denied(p.slice(1));
        return ctx.send(d.status, d.body, { 'content-type': d.type });
      },
    });

    const cdragon = await startHttpsService({
      ...common, service: 'cdragon', cors: true,
      handler(ctx) {
        const p = ctx.url.pathname;
        let m = p.match(/^\/latest\/plugins\/rcp-be-lol-game-data\/global\/default\/v1\/champions\/(-?\d+)\.json$/);
        if (m) {
          const champ = byId(m[1]);
          if (!champ) return ctx.send(404, '<html><body><h1>404 Not Found</h1></body></html>', { 'content-type': 'text/html' });
          return ctx.send(200, championDocument(champ));
        }
        m = p.match(/^\/latest\/plugins\/rcp-fe-lol-shared-components\/global\/default\/([a-z]+)\.png$/);
        if (m && TIERS.includes(m[1])) return image(ctx, p);
        m = p.match(/^\/latest\/plugins\/rcp-fe-lol-static-assets\/global\/default\/images\/ranked-mini-crests\/([a-z]+)\.svg$/);
        if (m && TIERS.includes(m[1])) return image(ctx, p);
        // The mirror's file tree is all lower case; other spellings are not found.
        if (p.startsWith(GAME_DATA) && p === p.toLowerCase() && /\.(png|jpg|svg|webp)$/.test(p)) return image(ctx, p);
        return ctx.send(404, '<html><body><h1>404 Not Found</h1></body></html>', { 'content-type': 'text/html' });
      },
    });

    const docs = await startHttpsService({
      ...common, service: 'docs', cors: true,
      handler(ctx) {
        if (ctx.url.pathname === '/docs/lol/queues.json') return ctx.send(200, QUEUES);
        return ctx.send(404, '<html><body>Not Found</body></html>', { 'content-type': 'text/html' });
      },
    });

    return {
      info: {
        origins: { ddragon: ddragon.origin, cdragon: cdragon.origin, docs: docs.origin },
        ports: { ddragon: ddragon.port, cdragon: cdragon.port, docs: docs.port },
        champions: CHAMPIONS.length,
      },
      control({ method, path, body }) {
        if (method === 'GET' && path === '/versions') return versions;
        if (method === 'POST' && path === '/versions') {
          const list = Array.isArray(body) ? body : body?.versions;
          if (!Array.isArray(list)) throw new HttpError(400, 'expected {"versions": [...]}');
          versions = list;
          return { ok: true, versions };
        }
        return undefined;
      },
      close() {
        ddragon.close();
        cdragon.close();
        docs.close();
      },
    };
  },
};
