// Change feeds over the protocol the client library speaks by default (version 2.0.0: every
// frame a JSON array [join_ref, ref, topic, event, payload]): heartbeats, joins with
// postgres_changes configurations and filters, access tokens, leaves, and every row change of
// the database pushed to the channels whose bindings match and whose caller may see the row.
import type { IncomingMessage } from 'node:http';
import type { Duplex } from 'node:stream';
import { WebSocketServer, type WebSocket } from 'ws';
import type { Change, Database, Row } from './db';
import { HttpError } from './errors';
import { matches, parseFilter } from './grammar';
import type { Caller, ColumnType } from './tables';

type Frame = [string | null, string | null, string, string, Record<string, unknown>];

interface Binding {
  id: number;
  event: string;
  schema: string;
  table: string;
  filter?: string;
  test: (row: Row) => boolean;
}

interface Channel {
  topic: string;
  joinRef: string | null;
  caller: Caller;
  bindings: Binding[];
}

const PG_TYPES: Record<ColumnType, string> = {
  uuid: 'uuid',
  text: 'text',
  int: 'int4',
  bigint: 'int8',
  bool: 'bool',
  jsonb: 'jsonb',
  timestamptz: 'timestamptz',
  'text[]': '_text',
};

export interface RealtimeHooks {
  /** The caller of an access token; null when the token is not valid. */
  callerOf(token: string | undefined): Caller | null;
  /** True when the socket's key is the publishable key. */
  keyAccepted(key: string | null): boolean;
  note(entry: { event: string; topic: string; payload: unknown }): void;
}

export class RealtimeService {
  private readonly server = new WebSocketServer({ noServer: true });
  private readonly sockets = new Map<WebSocket, Map<string, Channel>>();
  private nextBindingId = 1;

  constructor(
    private readonly db: Database,
    private readonly hooks: RealtimeHooks,
  ) {
    db.onChange((change) => this.broadcast(change));
  }

  /** Topics of the channels joined right now, e.g. "realtime:corvane:user:…". */
  joinedTopics(): string[] {
    return [...this.sockets.values()].flatMap((channels) => [...channels.keys()]);
  }

  upgrade(req: IncomingMessage, socket: Duplex, head: Buffer): void {
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    if (!this.hooks.keyAccepted(url.searchParams.get('apikey'))) {
      socket.end('HTTP/1.1 401 Unauthorized\r\nConnection: close\r\n\r\n');
      return;
    }
    if (url.searchParams.get('vsn') !== '2.0.0') {
      socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
      return;
    }
    this.server.handleUpgrade(req, socket, head, (ws) => {
      this.sockets.set(ws, new Map());
      ws.on('message', (data) => this.receive(ws, data.toString()));
      ws.on('close', () => this.sockets.delete(ws));
      // A socket that breaks (the client went away) is dropped, never the server.
      ws.on('error', () => ws.terminate());
    });
  }

  /** Breaks every connection, as a lost network does; the clients connect again on their own. */
  dropConnections(): void {
    for (const ws of this.sockets.keys()) ws.terminate();
  }

  close(): void {
    for (const ws of this.sockets.keys()) ws.terminate();
    this.server.close();
  }

  private send(ws: WebSocket, frame: Frame): void {
    if (ws.readyState === ws.OPEN) ws.send(JSON.stringify(frame));
  }

  private receive(ws: WebSocket, text: string): void {
    let frame: Frame;
    try {
      frame = JSON.parse(text) as Frame;
    } catch {
      ws.close(1003, 'frames are JSON arrays');
      return;
    }
    const [joinRef, ref, topic, event, payload] = frame;
    this.hooks.note({ event, topic, payload: event === 'access_token' || event === 'phx_join' ? { ...payload, access_token: '[token]' } : payload });
    const channels = this.sockets.get(ws)!;
    const reply = (status: 'ok' | 'error', response: Record<string, unknown>) => this.send(ws, [joinRef, ref, topic, 'phx_reply', { status, response }]);
    if (topic === 'phoenix' && event === 'heartbeat') return reply('ok', {});
    if (event === 'phx_join') return this.join(ws, channels, frame, reply);
    const channel = channels.get(topic);
    if (!channel) return reply('error', { reason: 'unmatched topic' });
    if (event === 'phx_leave') {
      channels.delete(topic);
      reply('ok', {});
      this.send(ws, [channel.joinRef, channel.joinRef, topic, 'phx_close', {}]);
      return;
    }
    if (event === 'access_token') {
      const caller = this.hooks.callerOf(payload.access_token as string | undefined);
      if (caller) {
        channel.caller = caller;
        return reply('ok', {});
      }
      // A token that no longer holds (its session ended with a sign-out) ends the channel, as the
      // service does with any invalid token: the rows of the identity it carried stop here.
      channels.delete(topic);
      this.send(ws, [channel.joinRef, null, topic, 'system', { message: 'Received an invalid access token from client', status: 'error', extension: 'system', channel: topic.replace(/^realtime:/, '') }]);
      this.send(ws, [channel.joinRef, channel.joinRef, topic, 'phx_close', {}]);
      return;
    }
    reply('ok', {});
  }

  private join(ws: WebSocket, channels: Map<string, Channel>, frame: Frame, reply: (status: 'ok' | 'error', response: Record<string, unknown>) => void): void {
    const [joinRef, , topic, , payload] = frame;
    const caller = this.hooks.callerOf(payload.access_token as string | undefined);
    if (!caller) return reply('error', { reason: 'Invalid JWT Token' });
    const config = (payload.config ?? {}) as { postgres_changes?: { event: string; schema: string; table: string; filter?: string }[] };
    const bindings: Binding[] = [];
    try {
      for (const wanted of config.postgres_changes ?? []) bindings.push(this.binding(wanted));
    } catch (error) {
      return reply('error', { reason: error instanceof Error ? error.message : String(error) });
    }
    channels.set(topic, { topic, joinRef, caller, bindings });
    reply('ok', { postgres_changes: bindings.map(({ id, event, schema, table, filter }) => ({ id, event, schema, table, ...(filter ? { filter } : {}) })) });
    if (bindings.length) {
      this.send(ws, [joinRef, null, topic, 'system', { message: 'Subscribed to PostgreSQL', status: 'ok', extension: 'postgres_changes', channel: topic.replace(/^realtime:/, '') }]);
    }
  }

  private binding(wanted: { event: string; schema: string; table: string; filter?: string }): Binding {
    const spec = this.db.spec(wanted.table);
    if (!spec || (wanted.schema !== 'public' && wanted.schema !== '*')) {
      throw new Error(`Unable to subscribe to changes with given parameters: no table ${wanted.schema}.${wanted.table}`);
    }
    let test: Binding['test'] = () => true;
    if (wanted.filter) {
      const m = /^([^=]+)=(.+)$/.exec(wanted.filter);
      if (!m) throw new Error(`Unable to subscribe to changes with given parameters: bad filter ${wanted.filter}`);
      try {
        const filter = parseFilter(wanted.table, spec, m[1]!, m[2]!);
        test = (row) => matches(row, [filter]);
      } catch (error) {
        throw new Error(`Unable to subscribe to changes with given parameters: ${error instanceof HttpError ? error.message : String(error)}`);
      }
    }
    return { id: this.nextBindingId++, event: wanted.event, schema: wanted.schema, table: wanted.table, filter: wanted.filter, test };
  }

  private broadcast(change: Change): void {
    const spec = this.db.spec(change.table)!;
    const row = (change.record ?? change.old)!;
    // Without a full replica identity the old record carries only the primary key.
    const keyOnly = change.old ? Object.fromEntries(spec.primaryKey.map((name) => [name, change.old![name]])) : {};
    const data = {
      schema: 'public',
      table: change.table,
      commit_timestamp: change.at,
      type: change.type,
      columns: Object.entries(spec.columns).map(([name, column]) => ({ name, type: PG_TYPES[column.type] })),
      ...(change.record ? { record: change.record } : {}),
      ...(change.old ? { old_record: keyOnly } : {}),
      errors: null,
    };
    for (const [ws, channels] of this.sockets) {
      for (const channel of channels.values()) {
        const ids = channel.bindings
          .filter((b) => b.table === change.table && (b.event === '*' || b.event === change.type) && b.test(row))
          .map((b) => b.id);
        if (ids.length === 0 || !this.mayRead(change.table, row, channel.caller)) continue;
        this.send(ws, [channel.joinRef, null, channel.topic, 'postgres_changes', { ids, data }]);
      }
    }
  }

  private mayRead(table: string, row: Row, caller: Caller): boolean {
    const rule = this.db.spec(table)!.rules.select;
    return rule !== undefined && rule(row, this.db.ruleContext(caller));
  }
}
