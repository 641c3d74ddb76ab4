// The product-analytics ingestion host (PostHog's capture interface): takes single events, batches
// and the page client's form- or gzip-encoded posts, checks the project key and records every event.
import zlib from 'node:zlib';
import { HttpError, startHttpsService } from './http.mjs';

const CAPTURE_PATHS = ['/capture', '/capture/', '/batch', '/batch/', '/e', '/e/', '/i/v0/e', '/i/v0/e/', '/track', '/track/', '/engage', '/engage/'];

// Turns one request body into its payload, whichever of the client encodings it uses.
export function decodePayload(url, headers, buf) {
  let bytes = buf;
  const compression = url.searchParams.get('compression');
  if (headers['content-encoding'] === 'gzip' || compression === 'gzip-js' || compression === 'gzip') {
    bytes = zlib.gunzipSync(bytes);
  }
  let text = bytes.toString('utf8');
  if ((headers['content-type'] ?? '').includes('application/x-www-form-urlencoded')) {
    const form = new URLSearchParams(text);
    text = form.get('data') ?? '';
    if (!text.trim().startsWith('{') && !text.trim().startsWith('[')) text = Buffer.from(text, 'base64').toString('utf8');
  } else if (compression === 'base64') {
    text = Buffer.from(text, 'base64').toString('utf8');
  }
  return JSON.parse(text);
}

// A payload is one event, an array of events, or {api_key, batch: [...]}.
const keyOf = (e) => e?.api_key ?? e?.token ?? e?.properties?.token;
function eventsOf(payload) {
  if (Array.isArray(payload)) return { key: keyOf(payload[0]), events: payload };
  if (Array.isArray(payload?.batch)) return { key: keyOf(payload), events: payload.batch };
  return { key: keyOf(payload), events: [payload] };
}

export const analyticsKind = {
  name: 'analytics',
  options: { 'project-key': { type: 'string' } },
  async start(opts, { tls, log, overrides }) {
    const projectKey = opts['project-key'] ?? null; // null: any key is taken
    let events = [];
    const svc = await startHttpsService({
      service: 'analytics', tls, log, overrides, cors: true,
      handler(ctx) {
        const p = ctx.url.pathname;
        if (p === '/decide' || p === '/decide/' || p === '/flags' || p === '/flags/') {
          return ctx.send(200, { featureFlags: {}, featureFlagPayloads: {}, errorsWhileComputingFlags: false, sessionRecording: false, supportedCompression: ['gzip', 'gzip-js'], autocaptureExceptions: false, config: { enable_collect_everything: false } });
        }
        if (p.startsWith('/array/')) return ctx.send(200, p.endsWith('.js') ? '' : { supportedCompression: ['gzip', 'gzip-js'] });
        if (!CAPTURE_PATHS.includes(p)) return ctx.send(404, { type: 'invalid_request', code: 'not_found', detail: 'Not found.' });
        if (ctx.req.method !== 'POST') return ctx.send(405, { type: 'invalid_request', code: 'method_not_allowed' });
        let payload;
        try {
          payload = decodePayload(ctx.url, ctx.req.headers, ctx.bodyBuf);
        } catch (err) {
          return ctx.send(400, { type: 'validation_error', code: 'invalid_payload', detail: `Malformed request data: ${err.message}` });
        }
        const { key, events: batch } = eventsOf(payload);
        if (projectKey !== null && key !== projectKey) {
          return ctx.send(401, { type: 'authentication_error', code: 'invalid_api_key', detail: 'Project API key invalid. You can find your project API key in PostHog project settings.' });
        }
        ctx.entry.body = payload;
        for (const e of batch) {
          events.push({ seq: events.length + 1, path: p, api_key: key, event: e?.event, distinct_id: e?.distinct_id ?? e?.properties?.distinct_id, properties: e?.properties ?? {}, timestamp: e?.timestamp ?? null, raw: e });
        }
        return ctx.send(200, { status: 'Ok' });
      },
    });
    return {
      info: { origin: svc.origin, port: svc.port, projectKey },
      control({ method, path, query }) {
        if (path === '/events' && method === 'GET') return query.event ? events.filter((e) => e.event === query.event) : events;
        if (path === '/events' && method === 'DELETE') { events = []; return { ok: true }; }
        if (path === '/events') throw new HttpError(405, 'GET or DELETE');
        return undefined;
      },
      close: () => svc.close(),
    };
  },
};
