import { cancelIfPending, managedRequest } from '../workerRequests';
import { defineProcedure } from './procedure';

export default defineProcedure({
  name: 'cancel_engine_auth_request',
  args: ['p_id'],
  run: ({ p_id }, ctx) => {
    cancelIfPending(ctx.db, 'worker_auth_requests', managedRequest(ctx, 'worker_auth_requests', p_id));
  },
});
