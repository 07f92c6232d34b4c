// Answers that end a request early: a status, a JSON body and optional headers.

export class HttpError extends Error {
  constructor(
    readonly status: number,
    readonly body: unknown,
    readonly headers: Record<string, string> = {},
  ) {
    super(typeof body === 'object' && body && 'message' in body ? String(body.message) : `HTTP ${status}`);
  }
}

/** An error of the REST gateway or of the database behind it. */
export function gatewayError(status: number, code: string, message: string, details: string | null = null, hint: string | null = null): HttpError {
  return new HttpError(status, { code, details, hint, message });
}

/**
 * A call the program should never make. The stand-in answers it with a 500 that names the
 * fault, and keeps it in its list of misuses so that a test can fail on it even when the
 * program swallowed the error.
 */
export class Misuse extends HttpError {
  constructor(readonly what: string) {
    super(500, { code: 'STANDIN_MISUSE', details: null, hint: null, message: `stand-in: ${what}` });
  }
}
