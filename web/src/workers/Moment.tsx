import { WithTooltip } from '../ui/WithTooltip';
import { eventTimes } from '../ui/format';

/** A moment: the short form over the relative time, the full date and time as tooltip; "—" without one. */
export function Moment({ time }: { time: string | null | undefined }) {
  if (!time) return <span>—</span>;
  const { at, full, relative } = eventTimes(time);
  return (
    <WithTooltip text={full} className="rk-moment">
      <span>{at}</span>
      <small className="rk-weak">{relative}</small>
    </WithTooltip>
  );
}
