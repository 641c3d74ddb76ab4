// Minisign keys and signatures made with Node's own Ed25519 and BLAKE2b-512, in minisign's public
// file formats: the update host signs its packages with a key made at start; tests verify with it.
import crypto from 'node:crypto';

const b64 = (buf) => Buffer.from(buf).toString('base64');

function rawPublicKey(publicKey) {
  return Buffer.from(publicKey.export({ format: 'jwk' }).x, 'base64url');
}

export function generateKey() {
  const { publicKey, privateKey } = crypto.generateKeyPairSync('ed25519');
  const keyId = crypto.randomBytes(8);
  const pk = rawPublicKey(publicKey);
  // minisign prints the key id as the little-endian 64-bit number it stores, in upper-case hex.
  const keyIdHex = Buffer.from(keyId).reverse().toString('hex').toUpperCase();
  const publicKeyLine = b64(Buffer.concat([Buffer.from('Ed'), keyId, pk]));
  const publicKeyFile = `untrusted comment: minisign public key ${keyIdHex}\n${publicKeyLine}\n`;
  return { privateKey, publicKey, keyId, keyIdHex, publicKeyLine, publicKeyFile };
}

// The signature file of `data`: prehashed ("ED", BLAKE2b-512 of the data signed) by default, the
// legacy form ("Ed", the data itself signed) with `prehashed: false`.
export function sign(key, data, { trustedComment, untrustedComment = 'signature from minisign secret key', prehashed = true } = {}) {
  const tc = trustedComment ?? `timestamp:${Math.floor(Date.now() / 1000)}`;
  const message = prehashed ? crypto.createHash('blake2b512').update(data).digest() : data;
  const sig = crypto.sign(null, message, key.privateKey);
  const global = crypto.sign(null, Buffer.concat([sig, Buffer.from(tc, 'utf8')]), key.privateKey);
  const alg = prehashed ? 'ED' : 'Ed';
  return `untrusted comment: ${untrustedComment}\n${b64(Buffer.concat([Buffer.from(alg), key.keyId, sig]))}\ntrusted comment: ${tc}\n${b64(global)}\n`;
}

// Checks a signature file against a public key (its file text or its base64 line). Returns
// { ok, trustedComment } or { ok: false, reason }.
export function verify(publicKeyText, data, signatureText) {
  const keyLine = publicKeyText.trim().split('\n').filter((l) => !l.startsWith('untrusted comment:')).pop();
  const pkBytes = Buffer.from(keyLine ?? '', 'base64');
  if (pkBytes.length !== 42 || pkBytes.subarray(0, 2).toString() !== 'Ed') return { ok: false, reason: 'bad public key' };
  const lines = signatureText.split('\n');
  if (lines.length < 4 || !lines[0].startsWith('untrusted comment:') || !lines[2].startsWith('trusted comment: ')) {
    return { ok: false, reason: 'bad signature file' };
  }
  const sigBytes = Buffer.from(lines[1], 'base64');
  if (sigBytes.length !== 74) return { ok: false, reason: 'bad signature' };
  const alg = sigBytes.subarray(0, 2).toString();
  if (alg !== 'ED' && alg !== 'Ed') return { ok: false, reason: 'unknown algorithm' };
  if (!sigBytes.subarray(2, 10).equals(pkBytes.subarray(2, 10))) return { ok: false, reason: 'key id mismatch' };
  const publicKey = crypto.createPublicKey({ key: { kty: 'OKP', crv: 'Ed25519', x: pkBytes.subarray(10).toString('base64url') }, format: 'jwk' });
  const sig = sigBytes.subarray(10);
  const message = alg === 'ED' ? crypto.createHash('blake2b512').update(data).digest() : data;
  if (!crypto.verify(null, message, publicKey, sig)) return { ok: false, reason: 'signature does not match' };
  const tc = lines[2].slice('trusted comment: '.length);
  const global = Buffer.from(lines[3], 'base64');
  if (!crypto.verify(null, Buffer.concat([sig, Buffer.from(tc, 'utf8')]), publicKey, global)) {
    return { ok: false, reason: 'trusted comment does not match' };
  }
  return { ok: true, trustedComment: tc };
}
