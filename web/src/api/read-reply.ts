import * as v from 'valibot';
import { apiFetch, type FetchOptions } from './client';
import { ApiError } from './errors';
import type { ServiceResponse } from './response';

// Which text of a refused reply a screen may show:
// - "error-record": the `message` of a body that is an error record (`error` and `message` texts);
// - "message": the body's `message` whenever it is a non-empty text;
// - "none": never; the caller's sentence stands.
export type ServiceMessageRule = 'error-record' | 'message' | 'none';

export interface ReplyReading<T> {
  // The record a 2xx body must be. Without one the body is not read and any 2xx will do.
  schema?: v.GenericSchema<unknown, T>;
  // What a refusal says when the rule finds no message of the service's in it.
  fallback: string;
  serviceMessage: ServiceMessageRule;
  // What a 2xx body that is not the record says: by default the validator's description of the
  // mismatch. A body that is not JSON reads as null, and says this or the fallback when the
  // record refuses null: a parser's words are never shown.
  unreadable?: string;
}

// The reading of most endpoints: a refusal says its error record's message, else the fallback.
export function errorRecordReading<T = void>(
  schema: v.GenericSchema<unknown, T> | undefined,
  fallback: string,
  unreadable?: string,
): ReplyReading<T> {
  return { schema, fallback, serviceMessage: 'error-record', unreadable };
}

// A record a caller takes when the reply has it: any other body (none, not JSON, another shape)
// reads as null instead of failing.
export function orNull<T>(schema: v.GenericSchema<unknown, T>): v.GenericSchema<unknown, T | null> {
  return v.union([
    schema,
    v.pipe(
      v.unknown(),
      v.transform(() => null),
    ),
  ]);
}

const apiErrorBody = v.object({ error: v.string(), message: v.string() });
export type ApiErrorBody = v.InferOutput<typeof apiErrorBody>;
const anyMessage = v.object({ message: v.pipe(v.string(), v.nonEmpty()) });

// The `message` of a body that is an error record, else the fallback.
export function errorMessageFrom(body: unknown, fallback: string): string {
  return v.is(apiErrorBody, body) ? body.message : fallback;
}

function bodyOf(response: ServiceResponse): { json: unknown } | null {
  if (!response.hasBody) return null;
  try {
    return { json: response.json() };
  } catch {
    return null;
  }
}

// The sentence a refused reply says under `rule`.
export function refusalMessage(response: ServiceResponse, rule: ServiceMessageRule, fallback: string): string {
  const body = bodyOf(response)?.json;
  if (rule === 'error-record') return errorMessageFrom(body, fallback);
  if (rule === 'message' && v.is(anyMessage, body)) return body.message;
  return fallback;
}

// A reply as the caller's record. Every failure is an ApiError with the reply's status.
export function readReply<T = void>(response: ServiceResponse, reading: ReplyReading<T>): T {
  if (!response.ok)
    throw new ApiError(refusalMessage(response, reading.serviceMessage, reading.fallback), response.status);
  if (!reading.schema) return undefined as T;
  const body = bodyOf(response);
  const parsed = v.safeParse(reading.schema, body ? body.json : null);
  if (parsed.success) return parsed.output;
  const described = body ? parsed.issues[0].message : reading.fallback;
  throw new ApiError(reading.unreadable ?? described, response.status);
}

// One service request through the request layer, read as the caller's record.
export async function fetchReply<T = void>(
  address: string,
  options: FetchOptions,
  reading: ReplyReading<T>,
): Promise<T> {
  return readReply(await apiFetch(address, options), reading);
}
