import { cancelIfPending, managedRequest } from '../workerRequests';
import { defineProcedure } from './procedure';

export default defineProcedure({
  name: 'cancel_worker_login',
  args: ['p_login'],
  run: ({ p_login }, ctx) => {
    cancelIfPending(ctx.db, 'worker_logins', managedRequest(ctx, 'worker_logins', p_login));
  },
});
