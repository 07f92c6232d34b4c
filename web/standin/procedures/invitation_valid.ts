import { invitationUsable } from '../invitations';
import { textValue } from '../values';
import { defineProcedure } from './procedure';

/** Whether an invitation code still lets someone sign up; open to visitors. */
export default defineProcedure({
  name: 'invitation_valid',
  args: ['p_code'],
  run: ({ p_code }, { db }) => invitationUsable(db, textValue(p_code ?? '')),
});
