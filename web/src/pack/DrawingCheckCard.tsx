// How the part's model measured up against its drawing: mass, overall size and flat size.
import { useTranslation } from 'react-i18next';
import { checkFigureText, type CheckKind } from './checkFigureText';
import type { CheckFigure, PackPart } from './packDocument';

const CHECK_KINDS: readonly { kind: CheckKind; unit: string }[] = [
  { kind: 'mass', unit: 'kg' },
  { kind: 'size', unit: 'mm' },
  { kind: 'flat', unit: 'mm' },
];

export function DrawingCheckCard({ part }: { part: PackPart }) {
  const { t } = useTranslation();
  const check = part.drawing_check;
  let body;
  if (!check) {
    body = <p className="rk-pack-missing-line">{t(part.findings.some((f) => f.code === 'drawing_unchecked') ? 'pack.check.nothingRecorded' : 'pack.check.notChecked')}</p>;
  } else {
    const figuresOf = (kind: CheckKind): CheckFigure[] =>
      kind === 'mass' ? (check.mass ? [check.mass, ...(check.mass_unit_density ? [check.mass_unit_density] : [])] : []) : check[kind];
    body = (
      <div className="rk-table-scroll">
        <table className="rk-pack-check">
          <thead>
            <tr>
              <th />
              {(['drawing', 'model', 'diff', 'limit', 'result'] as const).map((key) => (
                <th key={key} scope="col">
                  {t(`pack.check.${key}`)}
                </th>
              ))}
            </tr>
          </thead>
          {CHECK_KINDS.map(({ kind, unit }) => {
            const figures = figuresOf(kind);
            const head = (span: number) => (
              <th scope="rowgroup" rowSpan={span}>
                {t(`pack.check.kind.${kind}`)} <span className="rk-pack-check__unit">{unit}</span>
              </th>
            );
            if (figures.length === 0) {
              return (
                <tbody key={kind} data-kind={kind}>
                  <tr>
                    {head(1)}
                    <td colSpan={5} className="rk-pack-check__none">
                      {t('pack.check.notRecorded')}
                    </td>
                  </tr>
                </tbody>
              );
            }
            const density = kind === 'mass' && check.mass_unit_density !== undefined;
            return (
              <tbody key={kind} data-kind={kind}>
                {figures.map((figure, i) => {
                  const text = checkFigureText(figure, kind);
                  const result = density ? t(i === 0 ? 'pack.check.drawnAtDensity1' : 'pack.check.okAtDensity1') : t(figure.ok ? 'pack.check.ok' : 'pack.check.off');
                  return (
                    <tr key={i} data-ok={density && i === 0 ? 'density-1' : String(figure.ok)}>
                      {i === 0 && head(figures.length)}
                      <td className="rk-num">{text.drawing}</td>
                      <td className="rk-num">{text.model}</td>
                      <td className="rk-num">{text.diff}</td>
                      <td className="rk-num">{text.limit}</td>
                      <td className="rk-pack-check__result">{result}</td>
                    </tr>
                  );
                })}
              </tbody>
            );
          })}
        </table>
      </div>
    );
  }
  return (
    <section id="pack-drawing-check" className="rk-panel">
      <h3>{t('pack.section.drawingCheck')}</h3>
      {body}
    </section>
  );
}
