// E-mail and password sign-in as the backend's auth service answers it: sign-in, sign-up with
// user data (under the invitation rule), token refresh, the user, sign-out.
import { createHash, randomBytes, randomUUID, scryptSync, timingSafeEqual } from 'node:crypto';
import type { Database } from './db';
import { HttpError } from './errors';
import { jsonBody, type Incoming, type Reply } from './http';
import { usableInvitation } from './invitations';
import type { Caller } from './tables';
import { TokenSigner, type Claims } from './tokens';
import { checkJson } from './values';

/** An account as the auth service keeps it: the password only as its salted scrypt hash. */
export interface StoredUser {
  id: string;
  email: string;
  passwordHash: Buffer;
  salt: Buffer;
  app_metadata: Record<string, unknown>;
  user_metadata: Record<string, unknown>;
  confirmed: boolean;
  created_at: string;
  last_sign_in_at: string | null;
}

/** A signed-in session; its refresh token is kept only as its SHA-256 hash. */
export interface Session {
  id: string;
  userId: string;
  refreshHash: string;
}

/** What the auth service holds, for keeping the trial's data across runs. */
export interface AuthState {
  /** The key that signs access tokens, so that tokens handed out before a restart still hold. */
  signingKey: Buffer;
  users: StoredUser[];
  sessions: Session[];
}

/** Where accounts and sessions are kept: each change is kept for good before it is made, or throws. */
export interface AuthKeeper {
  user(user: StoredUser): void;
  session(session: Session): void;
  sessionEnded(id: string): void;
}

export interface NewUser {
  email: string;
  password: string;
  /** Marks an administrator (role "admin" in the application metadata). */
  admin?: boolean;
  displayName?: string;
  id?: string;
}

const API_VERSION = { 'x-supabase-api-version': '2024-01-01' };

function authError(status: number, code: string, message: string, extra: Record<string, unknown> = {}): HttpError {
  return new HttpError(status, { code, message, ...extra }, API_VERSION);
}

function hash(password: string, salt: Buffer): Buffer {
  return scryptSync(password, salt, 32, { N: 1024 });
}

const tokenHash = (token: string) => createHash('sha256').update(token).digest('hex');

const copiedUser = (user: StoredUser): StoredUser => ({
  ...user,
  passwordHash: Buffer.from(user.passwordHash),
  salt: Buffer.from(user.salt),
  app_metadata: structuredClone(user.app_metadata),
  user_metadata: structuredClone(user.user_metadata),
});

export interface AuthOptions {
  /** Seconds an access token lives. */
  tokenLifetime: number;
  /** When true, sign-up answers a user without a session until the address is confirmed. */
  confirmEmail: boolean;
  /** When true, the first account made by sign-up is an administrator (a local trial has no other). */
  firstAccountAdmin: boolean;
}

export class AuthService {
  private readonly users = new Map<string, StoredUser>();
  private readonly sessions = new Map<string, Session>();
  signer = new TokenSigner();
  /** Set by the trial, whose accounts outlive it; null keeps them in memory only. */
  keeper: AuthKeeper | null = null;

  constructor(
    private readonly db: Database,
    readonly options: AuthOptions,
  ) {}

  /** Creates a confirmed user with its profile row, as an administrator would. */
  /** How many accounts there are. */
  get accountCount(): number {
    return this.users.size;
  }

  createUser(input: NewUser): { id: string; email: string } {
    const user = this.store({
      id: input.id ?? randomUUID(),
      email: input.email,
      password: input.password,
      app_metadata: input.admin ? { role: 'admin' } : {},
      user_metadata: input.displayName ? { display_name: input.displayName } : {},
      confirmed: true,
    });
    return { id: user.id, email: user.email };
  }

  state(): AuthState {
    return { signingKey: Buffer.from(this.signer.key), users: [...this.users.values()].map(copiedUser), sessions: [...this.sessions.values()].map((session) => ({ ...session })) };
  }

  /** Replaces the accounts, sessions and signing key with kept ones (profile rows are the database's). */
  restore(state: AuthState): void {
    this.signer = new TokenSigner(state.signingKey);
    this.users.clear();
    for (const user of state.users) this.users.set(user.id, copiedUser(user));
    this.sessions.clear();
    for (const session of state.sessions) this.sessions.set(session.id, { ...session });
  }

  /** The caller a bearer token stands for; the publishable key alone is a visitor. */
  callerOf(token: string | undefined, publishableKey: string): Caller | null {
    if (!token || token === publishableKey) return { userId: null, admin: false };
    const claims = this.claimsOf(token);
    if (!claims) return null;
    const user = this.users.get(claims.sub)!;
    return { userId: user.id, admin: user.app_metadata.role === 'admin' };
  }

  handle(req: Incoming, path: string): Reply {
    const grant = req.url.searchParams.get('grant_type');
    if (req.method === 'POST' && path === 'token' && grant === 'password') return this.signIn(req);
    if (req.method === 'POST' && path === 'token' && grant === 'refresh_token') return this.refresh(req);
    if (req.method === 'POST' && path === 'signup') return this.signUp(req);
    if (req.method === 'GET' && path === 'user') return { status: 200, headers: API_VERSION, body: this.publicUser(this.userOf(req)) };
    if (req.method === 'POST' && path === 'logout') return this.signOut(req);
    throw authError(404, 'not_found', `stand-in: no auth route ${req.method} /${path}`);
  }

  private store(input: Omit<StoredUser, 'passwordHash' | 'salt' | 'created_at' | 'last_sign_in_at'> & { password: string }): StoredUser {
    const email = input.email.trim().toLowerCase();
    if ([...this.users.values()].some((user) => user.email === email)) throw authError(422, 'user_already_exists', 'User already registered');
    const salt = randomBytes(16);
    const user: StoredUser = {
      id: input.id,
      email,
      salt,
      passwordHash: hash(input.password, salt),
      app_metadata: input.app_metadata,
      user_metadata: input.user_metadata,
      confirmed: input.confirmed,
      created_at: this.db.clock.now(),
      last_sign_in_at: null,
    };
    // The backend makes each user's profile row when the account is made, in the same write.
    const displayName = user.user_metadata.display_name;
    this.db.atomically(() => {
      this.keeper?.user(user);
      this.db.insert('profiles', { id: user.id, display_name: typeof displayName === 'string' ? displayName : null });
    });
    this.users.set(user.id, user);
    this.db.undoing(() => this.users.delete(user.id));
    return user;
  }

  private signIn(req: Incoming): Reply {
    const { email, password } = (jsonBody(req) ?? {}) as { email?: string; password?: string };
    const user = [...this.users.values()].find((candidate) => candidate.email === String(email ?? '').trim().toLowerCase());
    const given = hash(String(password ?? ''), user?.salt ?? Buffer.alloc(16));
    if (!user || !timingSafeEqual(given, user.passwordHash)) throw authError(400, 'invalid_credentials', 'Invalid login credentials');
    if (!user.confirmed) throw authError(400, 'email_not_confirmed', 'Email not confirmed');
    return this.sessionReply(user, randomUUID());
  }

  private signUp(req: Incoming): Reply {
    const { email, password, data } = (jsonBody(req) ?? {}) as { email?: string; password?: string; data?: Record<string, unknown> };
    if (!email || !/^[^@\s]+@[^@\s]+$/.test(email)) throw authError(400, 'validation_failed', 'Unable to validate email address: invalid format');
    if (!password || password.length < 6) {
      throw authError(422, 'weak_password', 'Password should be at least 6 characters.', { weak_password: { reasons: ['length'] } });
    }
    const metadata = data ?? {};
    if (typeof metadata !== 'object' || Array.isArray(metadata)) throw authError(400, 'validation_failed', 'data must be an object');
    // Kept with the account, and read back at the trial's next start, as a column's JSON is.
    try {
      checkJson('the user data', metadata);
    } catch (error) {
      throw authError(400, 'validation_failed', (error as Error).message);
    }
    // The account's database trigger refuses a sign-up without a usable invitation, whatever
    // the page checked before; the auth service reports such a trigger failure this way.
    const code = metadata.invite_code ?? '';
    if (typeof code !== 'string') throw authError(400, 'validation_failed', 'invite_code must be a text');
    const invitation = usableInvitation(this.db, code);
    if (!invitation) throw authError(500, 'unexpected_failure', 'Database error saving new user');
    const admin = this.options.firstAccountAdmin && this.users.size === 0;
    // The account, its profile, the invitation's use and the first session are kept together, or none of them.
    return this.db.atomically(() => {
      const user = this.store({ id: randomUUID(), email, password, app_metadata: admin ? { role: 'admin' } : {}, user_metadata: metadata, confirmed: !this.options.confirmEmail });
      this.db.update('invitations', invitation, { uses: Number(invitation.uses) + 1 });
      if (!user.confirmed) return { status: 200, headers: API_VERSION, body: this.publicUser(user) };
      return this.sessionReply(user, randomUUID());
    });
  }

  private refresh(req: Incoming): Reply {
    const { refresh_token } = (jsonBody(req) ?? {}) as { refresh_token?: string };
    const given = tokenHash(String(refresh_token ?? ''));
    const session = [...this.sessions.values()].find((candidate) => candidate.refreshHash === given);
    if (!session) throw authError(400, 'refresh_token_not_found', 'Invalid Refresh Token: Refresh Token Not Found');
    // The session goes on under its id with a new refresh token (the reply replaces it).
    return this.sessionReply(this.users.get(session.userId)!, session.id);
  }

  private signOut(req: Incoming): Reply {
    const claims = this.claimsOf(bearer(req));
    if (!claims) throw authError(403, 'session_not_found', 'Session from session_id claim in JWT does not exist');
    this.keeper?.sessionEnded(claims.session_id);
    this.sessions.delete(claims.session_id);
    return { status: 204, headers: API_VERSION };
  }

  private userOf(req: Incoming): StoredUser {
    const claims = this.claimsOf(bearer(req));
    if (!claims) throw authError(403, 'bad_jwt', 'invalid JWT: unable to parse or verify signature, token is expired or its session ended');
    return this.users.get(claims.sub)!;
  }

  private claimsOf(token: string | undefined): Claims | null {
    const claims = token ? this.signer.verify(token) : null;
    if (!claims || !this.sessions.has(claims.session_id) || !this.users.has(claims.sub)) return null;
    return claims;
  }

  private sessionReply(user: StoredUser, sessionId: string): Reply {
    const refreshToken = randomBytes(16).toString('hex');
    const session: Session = { id: sessionId, userId: user.id, refreshHash: tokenHash(refreshToken) };
    const signedIn: StoredUser = { ...user, last_sign_in_at: this.db.clock.now() };
    this.db.atomically(() => {
      this.keeper?.user(signedIn);
      this.keeper?.session(session);
    });
    const [lastSignIn, replaced] = [user.last_sign_in_at, this.sessions.get(sessionId)];
    user.last_sign_in_at = signedIn.last_sign_in_at;
    this.sessions.set(sessionId, session);
    this.db.undoing(() => {
      user.last_sign_in_at = lastSignIn;
      if (replaced) this.sessions.set(sessionId, replaced);
      else this.sessions.delete(sessionId);
    });
    const iat = Math.floor(Date.now() / 1000);
    const exp = iat + this.options.tokenLifetime;
    const accessToken = this.signer.sign({
      sub: user.id,
      role: 'authenticated',
      aud: 'authenticated',
      email: user.email,
      session_id: sessionId,
      iat,
      exp,
      app_metadata: user.app_metadata,
      user_metadata: user.user_metadata,
    });
    return {
      status: 200,
      headers: API_VERSION,
      body: { access_token: accessToken, token_type: 'bearer', expires_in: this.options.tokenLifetime, expires_at: exp, refresh_token: refreshToken, user: this.publicUser(user) },
    };
  }

  private publicUser(user: StoredUser) {
    return {
      id: user.id,
      aud: 'authenticated',
      role: 'authenticated',
      email: user.email,
      email_confirmed_at: user.confirmed ? user.created_at : null,
      confirmed_at: user.confirmed ? user.created_at : null,
      last_sign_in_at: user.last_sign_in_at,
      phone: '',
      app_metadata: { provider: 'email', providers: ['email'], ...user.app_metadata },
      user_metadata: user.user_metadata,
      identities: [],
      created_at: user.created_at,
      updated_at: user.created_at,
      is_anonymous: false,
    };
  }
}

export function bearer(req: Incoming): string | undefined {
  const header = req.headers.authorization ?? '';
  return header.toLowerCase().startsWith('bearer ') ? header.slice(7).trim() : undefined;
}
