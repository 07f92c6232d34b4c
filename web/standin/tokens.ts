// Access tokens: HS256 JSON web tokens signed with a key of this stand-in (a new one each run,
// unless the trial's kept data brings its own), so that the client library can read their
// expiry and claims as it does with the real backend's.
import { createHmac, randomBytes, timingSafeEqual } from 'node:crypto';

export interface Claims {
  sub: string;
  role: 'authenticated';
  email: string;
  session_id: string;
  aud: 'authenticated';
  iat: number;
  exp: number;
  app_metadata: Record<string, unknown>;
  user_metadata: Record<string, unknown>;
}

const b64 = (value: string | Buffer) => Buffer.from(value).toString('base64url');

export class TokenSigner {
  constructor(readonly key: Buffer = randomBytes(32)) {}

  sign(claims: Claims): string {
    const head = b64(JSON.stringify({ alg: 'HS256', typ: 'JWT' }));
    const body = b64(JSON.stringify(claims));
    return `${head}.${body}.${this.mac(`${head}.${body}`)}`;
  }

  /** The claims of a token signed with this key and not expired; null otherwise. */
  verify(token: string, nowSeconds = Date.now() / 1000): Claims | null {
    const parts = token.split('.');
    if (parts.length !== 3) return null;
    const [head, body, mac] = parts as [string, string, string];
    const expected = Buffer.from(this.mac(`${head}.${body}`));
    const given = Buffer.from(mac);
    if (expected.length !== given.length || !timingSafeEqual(expected, given)) return null;
    try {
      const claims = JSON.parse(Buffer.from(body, 'base64url').toString('utf8')) as Claims;
      return claims.exp > nowSeconds ? claims : null;
    } catch {
      return null;
    }
  }

  private mac(data: string): string {
    return createHmac('sha256', this.key).update(data).digest('base64url');
  }
}
