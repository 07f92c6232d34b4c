// Every remote procedure the stand-in serves. A new one is a file beside this one, listed here.
import invitationValid from './invitation_valid';
import type { Procedure } from './procedure';

export const PROCEDURES: readonly Procedure[] = [invitationValid];
