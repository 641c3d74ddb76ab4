// The update host: "/latest.json" offering one release, the package it points at, and the package's
// minisign signature, made with a key generated at start. The public key goes to the program as
// UPDATE_PUBLIC_KEY (the Base64 text of the public-key file, 152 characters). A package is a
// gzip-compressed tar archive holding one executable, "pravik".
import zlib from 'node:zlib';
import { HttpError, startHttpsService } from './http.mjs';
import { generateKey, sign } from './minisign.mjs';

// One ustar header block for a regular file.
function tarHeader(name, size, mode) {
  const h = Buffer.alloc(512, 0);
  const field = (offset, length, text) => h.write(text, offset, length, 'ascii');
  const octal = (offset, length, n) => field(offset, length, `${n.toString(8).padStart(length - 1, '0')}\0`);
  field(0, 100, name);
  octal(100, 8, mode);
  octal(108, 8, 0);
  octal(116, 8, 0);
  octal(124, 12, size);
  octal(136, 12, 1732000000);
  field(148, 8, '        ');
  field(156, 1, '0');
  field(257, 6, 'ustar\0');
  field(263, 2, '00');
  let sum = 0;
  for (const byte of h) sum += byte;
  field(148, 8, `${sum.toString(8).padStart(6, '0')}\0 `);
  return h;
}

export function tarGz(files) {
  const parts = [];
  for (const { name, content, mode = 0o755 } of files) {
    const body = Buffer.from(content);
    parts.push(tarHeader(name, body.length, mode), body, Buffer.alloc((512 - (body.length % 512)) % 512, 0));
  }
  parts.push(Buffer.alloc(1024, 0));
  return zlib.gzipSync(Buffer.concat(parts));
}

// The default program only says what it is.
function defaultProgram(version) {
  return `#!/bin/sh\necho "PRAVIK ${version}: test update package"\n`;
}

function packageBytes(version, program) {
  return tarGz([{ name: 'pravik', content: program ?? defaultProgram(version) }]);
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
      const signed = packageBytes(version, spec.program);
      let signature = sign(spec.foreignKey ? foreign : key, signed, {
        trustedComment: `timestamp:1732000000\tfile:${file}\t${spec.legacy ? 'legacy' : 'hashed'}`,
        prehashed: !spec.legacy,
      });
      // The trusted comment changed after signing: its global signature no longer matches.
      if (spec.tamperComment) signature = signature.replace('trusted comment: timestamp:1732000000', 'trusted comment: timestamp:1999999999');
      let served = signed;
      // A tampered release serves other bytes than the ones signed; a flipped one differs in one byte.
      if (spec.tamper) served = packageBytes(`${version}-tampered`);
      if (spec.flipByte) {
        served = Buffer.from(signed);
        served[Math.floor(served.length / 2)] ^= 0x01;
      }
      release = {
        version,
        notes: spec.notes ?? opts.notes,
        pubDate: spec.pubDate ?? '2024-11-20T06:00:00Z',
        file,
        served,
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
