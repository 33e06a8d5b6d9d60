// What a screen reads back from the service. Our own type: the platform's Response refuses
// statuses such as 101 or 600 and a body with 204, which the native reply may well carry.
const bodylessStatuses = new Set([101, 204, 205, 304]);

export function statusHasBody(status: number): boolean {
  return !bodylessStatuses.has(status);
}

export class ServiceResponse {
  readonly ok: boolean;

  constructor(
    readonly status: number,
    readonly contentType: string | null,
    private readonly body: Uint8Array | null,
  ) {
    this.ok = status >= 200 && status <= 299;
  }

  get hasBody(): boolean {
    return this.body !== null;
  }

  bytes(): Uint8Array {
    return this.body ?? new Uint8Array(0);
  }

  text(): string {
    return new TextDecoder().decode(this.bytes());
  }

  // Throws on a body that is not JSON, like the platform's own json().
  json(): unknown {
    return JSON.parse(this.text());
  }
}

export function makeResponse(status: number, contentType: string | null, bytes: Uint8Array): ServiceResponse {
  return new ServiceResponse(status, contentType || null, statusHasBody(status) ? bytes : null);
}
