// Converting a whole byte array in one String.fromCharCode call overflows the argument limit
// for large bodies, so the binary string is built in pieces and encoded once: encoding each
// piece separately would leave padding in the middle of the text.
const piece = 8192;

export function bytesToBase64(bytes: Uint8Array): string {
  const parts: string[] = [];
  for (let start = 0; start < bytes.length; start += piece) {
    parts.push(String.fromCharCode.apply(null, bytes.subarray(start, start + piece) as unknown as number[]));
  }
  return btoa(parts.join(''));
}

export function base64ToBytes(text: string): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
