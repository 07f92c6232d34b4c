// Which panels of the organisation page hold unsaved edits: each panel reports its own, and the
// page guards them together against navigation, reloads and closing the window.
import { createContext, useCallback, useContext, useEffect, useState } from 'react';

type Report = (panel: string, dirty: boolean) => void;

export const UnsavedPanelsContext = createContext<Report | null>(null);

/** A panel's report of whether it holds unsaved edits; it counts as clean once unmounted. */
export function useReportUnsaved(panel: string, dirty: boolean): void {
  const report = useContext(UnsavedPanelsContext);
  useEffect(() => {
    report?.(panel, dirty);
  }, [report, panel, dirty]);
  useEffect(() => () => report?.(panel, false), [report, panel]);
}

/** The page's side: the panels that hold unsaved edits now, and the report its panels call. */
export function useUnsavedPanels(): { unsaved: ReadonlySet<string>; report: Report } {
  const [unsaved, setUnsaved] = useState<ReadonlySet<string>>(() => new Set());
  const report = useCallback<Report>(
    (panel, dirty) =>
      setUnsaved((previous) => {
        if (previous.has(panel) === dirty) return previous;
        const next = new Set(previous);
        if (dirty) next.add(panel);
        else next.delete(panel);
        return next;
      }),
    [],
  );
  return { unsaved, report };
}
