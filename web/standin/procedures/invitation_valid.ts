import { invitationUsable } from '../invitations';
import { defineProcedure } from './procedure';

/** Whether an invitation code still lets someone sign up; open to visitors. */
export default defineProcedure({
  name: 'invitation_valid',
  args: ['p_code'],
  run: ({ p_code }, { db }) => invitationUsable(db, String(p_code ?? '')),
});
