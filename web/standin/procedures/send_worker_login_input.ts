import { isPending, managedRequest } from '../workerRequests';
import { defineProcedure, raise } from './procedure';

/** Hands what the user pasted to a pending sign-in. */
export default defineProcedure({
  name: 'send_worker_login_input',
  args: ['p_login', 'p_input'],
  run: ({ p_login, p_input }, ctx) => {
    const login = managedRequest(ctx, 'worker_logins', p_login);
    if (!isPending(login)) raise('22023', `the sign-in is ${String(login.status)}`);
    if (typeof p_input !== 'string' || p_input.trim() === '') raise('22023', 'the input is empty');
    ctx.db.update('worker_logins', login, { input: p_input });
  },
});
