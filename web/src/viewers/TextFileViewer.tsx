import { useMemo } from 'react';
import { decodeText } from './decodeText';

export interface TextFileViewerProps {
  data: Uint8Array;
  id: string;
}

/** A plain text file (a price list as CSV, a log) as it is written, line for line. */
export function TextFileViewer({ data, id }: TextFileViewerProps) {
  const text = useMemo(() => decodeText(data), [data]);
  return (
    <div id={id} className="rk-viewer">
      <pre className="rk-text-doc">{text}</pre>
    </div>
  );
}
