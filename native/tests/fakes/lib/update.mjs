// The update host: "/latest.json" offering one release, the package it points at, and the package's
// minisign signature, made with a key generated at start. The public key goes to the program as
// UPDATE_PUBLIC_KEY (the Base64 text of the public-key file, 152 characters).
import zlib from 'node:zlib';
import { HttpError, startHttpsService } from './http.mjs';
import { generateKey, sign } from './minisign.mjs';

function packageBytes(version) {
  return zlib.gzipSync(Buffer.from(`PRAVIK ${version}: test update package, not a program.\n`));
}

export const updateKind = {
  name: 'update',
  options: {
    version: { type: 'string', default: '0.4.0' },
    notes: { type: 'string', default: 'Test release made by the update fake.' },
    platform: { type: 'string', default: 'linux-x86_64' },
  },
  async start(opts, { tls, log, overrides }) {
    const key = generateKey();
    const foreign = generateKey();
    let release = null;
    let origin = '';

    const makeRelease = (spec) => {
      const version = spec.version ?? opts.version;
      const file = `pravik_${version}_${opts.platform}.tar.gz`;
      const signed = packageBytes(version);
      const signature = sign(spec.foreignKey ? foreign : key, signed, { trustedComment: `timestamp:1732000000\tfile:${file}\thashed` });
      release = {
        version,
        notes: spec.notes ?? opts.notes,
        pubDate: spec.pubDate ?? '2024-11-20T06:00:00Z',
        file,
        // A tampered release serves other bytes than the ones signed.
        served: spec.tamper ? packageBytes(`${version}-tampered`) : signed,
        signature,
        noUpdate: Boolean(spec.noUpdate),
      };
      return release;
    };
    makeRelease({});

    const svc = await startHttpsService({
      service: 'update', tls, log, overrides, cors: true,
      handler(ctx) {
        const p = ctx.url.pathname;
        if (p === '/latest.json') {
          if (release.noUpdate) return ctx.send(204, null);
          return ctx.send(200, {
            version: release.version,
            notes: release.notes,
            pub_date: release.pubDate,
            platforms: {
              [opts.platform]: { signature: Buffer.from(release.signature).toString('base64'), url: `${origin}/download/${release.file}` },
            },
          });
        }
        if (p === `/download/${release.file}`) return ctx.send(200, release.served, { 'content-type': 'application/gzip' });
        if (p === `/download/${release.file}.sig`) return ctx.send(200, release.signature);
        return ctx.send(404, 'Not Found');
      },
    });
    origin = svc.origin;
    const view = () => ({ version: release.version, notes: release.notes, pubDate: release.pubDate, url: `${origin}/download/${release.file}`, signature: release.signature, noUpdate: release.noUpdate });

    return {
      info: {
        origin, port: svc.port, latestUrl: `${origin}/latest.json`,
        publicKey: Buffer.from(key.publicKeyFile).toString('base64'),
        publicKeyLine: key.publicKeyLine, keyId: key.keyIdHex, version: release.version,
      },
      control({ method, path, body }) {
        if (path !== '/release') return undefined;
        if (method === 'GET') return view();
        if (method === 'POST') {
          makeRelease(body ?? {});
          return view();
        }
        throw new HttpError(405, 'GET or POST');
      },
      close: () => svc.close(),
    };
  },
};
