// Share links: the address's fragment is "#v1:" and the base64url text, without padding, of
// the raw DEFLATE (RFC 1951) of the description's UTF-8 bytes.
import { deflateSync, inflateSync } from 'fflate';

const prefix = '#v1:';

function toBase64Url(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

export function shareFragment(description) {
  return prefix + toBase64Url(deflateSync(new TextEncoder().encode(description), { level: 9 }));
}

// The description a fragment carries; null when it carries none, and an Error when it is
// damaged.
export function descriptionFromFragment(fragment) {
  if (!fragment.startsWith(prefix)) return null;
  try {
    const bytes = fromBase64Url(fragment.slice(prefix.length));
    if (bytes === null) throw new Error('it is not base64url');
    return new TextDecoder().decode(inflateSync(bytes));
  } catch (error) {
    return new Error(`The link's description cannot be read: ${error.message || error}`);
  }
}
