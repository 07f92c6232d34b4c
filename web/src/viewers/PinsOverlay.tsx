import { PIN_COLOR, PIN_HEIGHT, PIN_PATH, PIN_WIDTH } from './pins';
import type { Pin } from './viewerReview';

export interface PinsOverlayProps {
  pins: readonly Pin[];
  /** Where a point is in the layer's pixels; nothing while it cannot be placed yet. */
  place: (point: readonly [number, number]) => readonly [number, number] | null | undefined;
}

/** The review's pins over a viewer, each with its tip at its point; the comment being written is hollow. */
export function PinsOverlay({ pins, place }: PinsOverlayProps) {
  return (
    <div className="rk-pins" aria-hidden="true">
      {pins.map((pin) => {
        const at = place(pin.point);
        if (!at) return null;
        const pending = pin.n === null;
        return (
          <svg
            key={pin.key}
            className={pending ? 'rk-pin rk-pin--new' : 'rk-pin'}
            width={PIN_WIDTH}
            height={PIN_HEIGHT}
            viewBox={`0 0 ${PIN_WIDTH} ${PIN_HEIGHT}`}
            style={{ left: at[0] - PIN_WIDTH / 2, top: at[1] - PIN_HEIGHT }}
          >
            <path d={PIN_PATH} fill={PIN_COLOR} stroke="#ffffff" strokeWidth={1.5} strokeDasharray={pending ? '3 2' : undefined} />
            {pending ? (
              <circle cx={12} cy={12} r={4} fill="#ffffff" />
            ) : (
              <text x={12} y={12} fill="#ffffff" textAnchor="middle" dominantBaseline="central">
                {pin.n}
              </text>
            )}
          </svg>
        );
      })}
    </div>
  );
}
