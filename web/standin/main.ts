// Runs the stand-in for a local trial of the program:
//   npm run standin -- [--port 54421] [--admin email:password] [--invite CODE] [--trial]
// The administrator and the invitation are made only when asked for: the stand-in has no
// built-in account. --trial makes the first account to sign up an administrator (the trial has
// no other way to make one) and lists the built-in agents a hosted backend would.
import { parseArgs } from 'node:util';
import { startStandin } from './server';
import { TRIAL_AGENTS } from './trialAgents';

const { values } = parseArgs({
  options: {
    port: { type: 'string', default: '54421' },
    admin: { type: 'string' },
    invite: { type: 'string', multiple: true, default: [] },
    trial: { type: 'boolean', default: false },
  },
});

const standin = await startStandin({ port: Number(values.port), firstAccountAdmin: values.trial });
if (values.admin) {
  const colon = values.admin.indexOf(':');
  if (colon < 1) throw new Error('--admin takes email:password');
  const user = standin.createUser({ email: values.admin.slice(0, colon), password: values.admin.slice(colon + 1), admin: true });
  console.log(`administrator ${user.email}`);
}
for (const code of values.invite) {
  standin.seed('invitations', { code: code.toUpperCase(), max_uses: 100, note: 'stand-in' });
  console.log(`invitation ${code.toUpperCase()}`);
}
if (values.trial) standin.seed('builtin_agents', TRIAL_AGENTS);
console.log(`backend stand-in on ${standin.url}`);
const stop = () => void standin.close().then(() => process.exit(0));
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
