import { IxSpinner } from '../ui/kit';

/** The placeholder of a viewer while its file or its module is on the way. */
export function ViewerLoading({ id, text }: { id: string; text: string }) {
  return (
    <div id={id} className="rk-viewer rk-viewer--loading">
      <div className="rk-viewer__overlay">
        <IxSpinner size="small" />
        <span>{text}</span>
      </div>
    </div>
  );
}
