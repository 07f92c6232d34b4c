// Runs the stand-in for a local trial of the program:
//   npm run standin -- [--port 54421] [--admin email:password] [--invite CODE] [--trial [--reset] [--first-invite CODE]]
// The administrator and the invitation are made only when asked for: the stand-in has no
// built-in account. --trial keeps the data in a store under the user's data folder (--reset
// discards it first), makes the first account to sign up an administrator, lists the built-in
// agents a hosted backend would and runs a worker of its own; without it, everything lives in
// memory. --first-invite makes an invitation only while the trial has no account yet, and says
// how to sign up; once there are accounts it says to sign in.
import { parseArgs } from 'node:util';
import { HttpError } from './errors';
import { startStandin, type Standin } from './server';
import { startTrial } from './trial';
import { discarded, removeTrialData, trialFolder } from './trialData';
import { TRIAL_WORKER_NAME } from './trialWorker';

const { values } = parseArgs({
  options: {
    port: { type: 'string', default: '54421' },
    admin: { type: 'string' },
    invite: { type: 'string', multiple: true, default: [] },
    trial: { type: 'boolean', default: false },
    reset: { type: 'boolean', default: false },
    'first-invite': { type: 'string' },
  },
});

function refuse(line: string): never {
  console.error(`stand-in: ${line}`);
  process.exit(1);
}

if (values.reset && !values.trial) refuse('--reset goes with --trial, whose data it discards');
if (values['first-invite'] && !values.trial) refuse('--first-invite goes with --trial');
const port = Number(values.port);
let standin!: Standin;
let stop!: () => Promise<void>;
try {
  if (values.trial) {
    const folder = trialFolder();
    if (values.reset) {
      try {
        removeTrialData(folder);
      } catch (error) {
        refuse(`cannot remove the trial's data in ${folder}: ${(error as Error).message}`);
      }
    }
    const trial = await startTrial({ port, folder });
    if (!trial.ok && trial.unreadable) {
      refuse(
        `cannot read the trial's data in ${folder} (${trial.reason}), so it was left as it is; start with --reset (./scripts/start.sh --reset) to discard it and begin afresh, which throws away ${discarded(folder)}`,
      );
    }
    if (!trial.ok) refuse(`the trial in ${folder} did not start (${trial.reason}); its data was left as it is`);
    ({ standin, stop } = trial);
    console.log(`trial data in ${folder}`);
    for (const note of trial.notes) console.log(`trial: ${note}`);
    console.log(`trial worker ${TRIAL_WORKER_NAME} runs the submitted jobs`);
    if (!trial.quoteEngine) console.log('the quotation engine is not built (scripts/build-quote.sh), so quotation jobs fail');
  } else {
    standin = await startStandin({ port });
    stop = () => standin.close();
  }

  if (values.admin) {
    const colon = values.admin.indexOf(':');
    if (colon < 1) throw new Error('--admin takes email:password');
    const email = values.admin.slice(0, colon);
    try {
      standin.createUser({ email, password: values.admin.slice(colon + 1), admin: true });
      console.log(`administrator ${email}`);
    } catch (error) {
      // The trial's kept data may hold the account already.
      if (!(error instanceof HttpError) || error.status !== 422) throw error;
      console.log(`account ${email} kept as it was`);
    }
  }
  const firstInvite = values['first-invite']?.toUpperCase();
  if (firstInvite && standin.auth.accountCount === 0) {
    if (!standin.db.find('invitations', 'code', firstInvite)) standin.seed('invitations', { code: firstInvite, max_uses: 100, note: 'stand-in' });
    console.log(`Sign up with any e-mail and password and the invitation code ${firstInvite}; the first account is the administrator.`);
  } else if (firstInvite) {
    console.log("Sign in with an account of the trial; its administrator makes invitations for more on the Settings page.");
  }
  for (const code of values.invite.map((invite) => invite.toUpperCase())) {
    if (!standin.db.find('invitations', 'code', code)) standin.seed('invitations', { code, max_uses: 100, note: 'stand-in' });
    console.log(`invitation ${code}`);
  }
} catch (error) {
  // Whatever else goes wrong at the start (a taken port, a full disk) is said in one line.
  refuse(`did not start: ${error instanceof Error ? error.message : String(error)}`);
}
// Ready to be stopped (and the trial's data saved) before it says that it serves.
const exit = () => void stop().then(() => process.exit(0));
process.on('SIGINT', exit);
process.on('SIGTERM', exit);
console.log(`backend stand-in on ${standin.url}`);
