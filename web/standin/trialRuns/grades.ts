// The kinds of sheet the trial's agents know a grade by: its density and category, told by the
// grade's first letters (SUS304 is stainless steel); carbon steel for the rest.
const KINDS = [
  { prefix: 'SUS', density: 7.93, en: 'stainless steel', zh: '不锈钢' },
  { prefix: 'AL', density: 2.68, en: 'aluminium', zh: '铝' },
  { prefix: 'SGCC', density: 7.85, en: 'galvanised steel', zh: '镀锌板' },
  { prefix: '', density: 7.85, en: 'carbon steel', zh: '碳钢' },
] as const;

export type SheetKind = (typeof KINDS)[number];

export const kindOfGrade = (grade: string): SheetKind => KINDS.find((kind) => grade.toUpperCase().startsWith(kind.prefix))!;
