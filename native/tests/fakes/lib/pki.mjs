// Throwaway certificate authorities and server certificates for the loopback fakes, made with openssl.
//
// Three unrelated roots, so a test can show which trust store each client uses:
//   ca      signs "server"      — the HTTPS services (the program trusts it through SSL_CERT_FILE)
//   lcu-ca  signs "lcu-server"  — the League Client (the program trusts it through LCU_ROOT_CERT)
//   other-ca signs "other-server" — trusted by nobody; for negative tests
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const ROOTS = ['ca', 'lcu-ca', 'other-ca'];
const SERVERS = { server: 'ca', 'lcu-server': 'lcu-ca', 'other-server': 'other-ca' };

function openssl(args, cwd) {
  execFileSync('openssl', args, { cwd, stdio: ['ignore', 'ignore', 'pipe'] });
}

function makeRoot(dir, name) {
  openssl(['ecparam', '-name', 'prime256v1', '-genkey', '-noout', '-out', `${name}.key`], dir);
  openssl(['req', '-x509', '-new', '-key', `${name}.key`, '-sha256', '-days', '30',
    '-subj', `/O=PRAVIK tests/CN=PRAVIK test root ${name}`,
    '-addext', 'basicConstraints=critical,CA:TRUE',
    '-addext', 'keyUsage=critical,keyCertSign,cRLSign',
    '-addext', 'subjectKeyIdentifier=hash',
    '-out', `${name}.pem`], dir);
}

function makeServer(dir, name, root) {
  fs.writeFileSync(path.join(dir, `${name}.ext`), [
    'basicConstraints=critical,CA:FALSE',
    'keyUsage=critical,digitalSignature,keyEncipherment',
    'extendedKeyUsage=serverAuth',
    'subjectAltName=IP:127.0.0.1,DNS:localhost',
    'subjectKeyIdentifier=hash',
    'authorityKeyIdentifier=keyid:always',
    '',
  ].join('\n'));
  openssl(['ecparam', '-name', 'prime256v1', '-genkey', '-noout', '-out', `${name}.key`], dir);
  openssl(['req', '-new', '-key', `${name}.key`, '-subj', '/O=PRAVIK tests/CN=127.0.0.1',
    '-out', `${name}.csr`], dir);
  openssl(['x509', '-req', '-in', `${name}.csr`, '-CA', `${root}.pem`, '-CAkey', `${root}.key`,
    '-CAcreateserial', '-sha256', '-days', '30', '-extfile', `${name}.ext`,
    '-out', `${name}.pem`], dir);
}

function describe(dir) {
  const file = (n) => path.join(dir, n);
  return {
    dir,
    caFile: file('ca.pem'),
    lcuCaFile: file('lcu-ca.pem'),
    otherCaFile: file('other-ca.pem'),
    cert: (name) => ({
      key: fs.readFileSync(file(`${name}.key`)),
      cert: fs.readFileSync(file(`${name}.pem`)),
    }),
  };
}

function complete(dir) {
  return [...ROOTS, ...Object.keys(SERVERS)].every((n) => fs.existsSync(path.join(dir, `${n}.pem`)));
}

// Makes the certificates in `dir` unless they are already there. Safe when several fakes start at
// once with the same directory: each builds in a private folder and the first rename wins.
export function ensurePki(dir) {
  dir = path.resolve(dir);
  if (complete(dir)) return describe(dir);
  fs.mkdirSync(path.dirname(dir), { recursive: true });
  const work = fs.mkdtempSync(path.join(path.dirname(dir), '.pki-'));
  try {
    for (const root of ROOTS) makeRoot(work, root);
    for (const [name, root] of Object.entries(SERVERS)) makeServer(work, name, root);
    try {
      fs.renameSync(work, dir);
    } catch {
      // Another fake finished first: keep its certificates. Never clear a folder that holds
      // anything else.
      if (!complete(dir)) {
        throw new Error(`${dir} holds other files: give the certificates an empty or new folder`);
      }
    }
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
  return describe(dir);
}

export function tempPkiDir() {
  return path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'pravik-pki-')), 'pki');
}
