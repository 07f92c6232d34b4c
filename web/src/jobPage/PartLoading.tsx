import { IxSpinner } from '../ui/kit';

/** Stands in while a lazily loaded part of the job page loads. */
export function PartLoading() {
  return (
    <div className="rk-center" data-part-loading="">
      <IxSpinner size="medium" />
    </div>
  );
}
