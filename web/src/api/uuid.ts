import * as v from 'valibot';

const uuidPattern =
  /^(?:[0-9a-f]{8}-[0-9a-f]{4}-[1-8][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}|0{8}-0{4}-0{4}-0{4}-0{12}|f{8}-f{4}-f{4}-f{4}-f{12})$/i;

export function isUuidText(value: unknown): value is string {
  return typeof value === 'string' && uuidPattern.test(value);
}

// A record key that must be UUID text: ids that go into paths and file names are never free text.
export const uuidText = v.custom<string>(isUuidText, 'Expected UUID text.');
