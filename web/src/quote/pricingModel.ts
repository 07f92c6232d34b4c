// The organisation's pricing library as stored in `org_settings.pricing`: the engine's price list
// and rates under the engine's own names, plus libraries and rule values that only the agents
// read. Every key is optional; a missing key or null means the default applies.
import type { LibraryKind } from './libraryKinds';

export interface Material {
  grade: string;
  aliases?: string[];
  density: number;
  price_per_kg: number;
  category?: string;
  note?: string;
}

export type ProcessMethod = (typeof PROCESS_METHODS)[number];

export interface ProcessStd {
  name: string;
  aliases?: string[];
  method: ProcessMethod;
  levels?: { simple?: number; normal?: number; complex?: number };
  setup_h?: number;
  rate?: number;
  note?: string;
}

export interface CutRow {
  category: string;
  thickness_mm: number;
  speed_m_min: number;
  pierce_s: number;
  note?: string;
}

/** A bought-in item or outsourced work priced by the piece. */
export interface BoughtStd {
  name: string;
  spec?: string;
  unit?: string;
  unit_cost: number;
  aliases?: string[];
  note?: string;
  /** Absent means purchased. */
  kind?: 'outsourced';
}

/** A bend deduction. */
export interface BendRow {
  category: string;
  thickness_mm: number;
  v_mm: number;
  deduction_mm: number;
  radius_mm?: number;
  min_flange_mm?: number;
  hem_deduction_mm?: number;
  note?: string;
}

/** A pilot hole for a fastener or form. */
export interface HoleStd {
  kind: HoleKind;
  spec: string;
  aliases?: string[];
  hole_mm: number;
  process?: string;
  min_thickness_mm?: number;
  after_finish?: boolean;
  note?: string;
}

/** A surface finish. */
export interface FinishStd {
  name: string;
  aliases?: string[];
  stage: FinishStage;
  process?: string;
  outsourced?: boolean;
  mask_threads?: boolean;
  grain_locked?: boolean;
  keep_film?: boolean;
  note?: string;
}

/** Stock sheet sizes of one category and thickness. */
export interface SheetRow {
  category: string;
  thickness_mm: number;
  /** [width, length] pairs in mm. */
  sizes_mm: [number, number][];
  note?: string;
}

export interface Terms {
  lead_time?: string;
  delivery?: string;
  payment?: string;
  invoice?: string;
  packaging?: string;
  warranty?: string;
  notes?: unknown;
  [key: string]: unknown;
}

export type SheetRuleKey = (typeof SHEET_RULES)[number]['key'];

export type OrgPricing = {
  number_prefix?: string | null;
  validity_days?: number | null;
  gross_margin?: number | null;
  min_unit_price?: number | null;
  vat_rate?: number | null;
  labor_rate?: number | null;
  labor_redundancy?: number | null;
  overhead_rate?: number | null;
  material_loss?: number | null;
  purchased_markup?: number | null;
  outsourced_markup?: number | null;
  packaging_rate?: number | null;
  logistics_rate?: number | null;
  terms?: Terms | null;
  materials?: Material[] | null;
  processes?: ProcessStd[] | null;
  cutting?: CutRow[] | null;
  parts?: BoughtStd[] | null;
  bends?: BendRow[] | null;
  holes?: HoleStd[] | null;
  finishes?: FinishStd[] | null;
  sheets?: SheetRow[] | null;
  suggestion_alert?: number | null;
} & { [key in SheetRuleKey]?: number | null };

/** The libraries the backend's preset offers rows for while the organisation has none of its own. */
export type PricingPreset = {
  bends?: BendRow[];
  holes?: HoleStd[];
  finishes?: FinishStd[];
  sheets?: SheetRow[];
};

export const PROCESS_METHODS = ['cut', 'bend', 'length', 'area', 'count', 'estimate'] as const;
/** The methods whose time is given in three levels. */
export const LEVEL_METHODS: readonly ProcessMethod[] = ['bend', 'length', 'area', 'count'];
export const HOLE_KINDS = ['tapped', 'pem_nut', 'pem_stud', 'pem_standoff', 'extruded', 'countersink'] as const;
export type HoleKind = (typeof HOLE_KINDS)[number];
export const FINISH_STAGES = ['after_weld', 'before_fasteners', 'after_fasteners', 'last'] as const;
export type FinishStage = (typeof FINISH_STAGES)[number];

/** A suggested number that changes by more than this share is flagged, unless the organisation says otherwise. */
export const SUGGESTION_ALERT = 0.5;

/** The sheet-metal rule values: fallback, bounds and unit ("%" is a fraction shown as a percentage). */
export const SHEET_RULES = [
  { key: 'corner_gap_mm', fallback: 0.5, min: 0, max: 5, unit: 'mm' },
  { key: 'relief_factor', fallback: 1, min: 0, max: 5, unit: '× t' },
  { key: 'weld_gap_mm', fallback: 0.2, min: 0, max: 5, unit: 'mm' },
  { key: 'hole_bend_factor', fallback: 2, min: 0, max: 10, unit: '× t' },
  { key: 'min_hole_factor', fallback: 1, min: 0, max: 5, unit: '× t' },
  { key: 'max_bend_length_mm', fallback: 3200, min: 100, max: 20000, unit: 'mm' },
  { key: 'nest_utilisation', fallback: 0.75, min: 0.1, max: 1, unit: '%' },
] as const;

// Unicode's own white space: JavaScript's `\s` misses U+0085 (next line) and counts U+FEFF
// (the byte order mark), which is none.
const WHITE_SPACE = /\p{White_Space}/gu;
const EDGE_WHITE_SPACE = /^\p{White_Space}+|\p{White_Space}+$/gu;

/** The text with all white space removed. */
export const squeezed = (text: unknown): string => String(text ?? '').replace(WHITE_SPACE, '');
const trimmed = (text: unknown): string => String(text ?? '').replace(EDGE_WHITE_SPACE, '');

/** A material's identity: its grade without white space, upper-cased (SUS 304 is sus304). */
export function gradeKey(grade: unknown): string {
  return squeezed(grade).toUpperCase();
}

function thicknessKey(value: unknown): string {
  return typeof value === 'number' && Number.isFinite(value) ? value.toFixed(2) : '';
}

/** The identity of a library row, as suggestions name it in their `key`. */
export function libraryRowKey(library: LibraryKind, row: Record<string, unknown>): string {
  switch (library) {
    case 'materials':
      return gradeKey(row.grade);
    case 'parts':
      return `${squeezed(row.name)}|${squeezed(row.spec)}`.toUpperCase();
    case 'processes':
    case 'finishes':
      return squeezed(row.name).toLowerCase();
    case 'cutting':
    case 'bends':
    case 'sheets':
      return `${trimmed(row.category).toUpperCase()}|${thicknessKey(row.thickness_mm)}`;
    case 'holes':
      return `${String(row.kind ?? '')}|${squeezed(row.spec).toLowerCase()}`;
    case 'settings':
      return String(row.name ?? '');
  }
}

const IDENTITY: Record<LibraryKind, readonly string[]> = {
  materials: ['grade'],
  parts: ['name', 'spec'],
  processes: ['name'],
  cutting: ['category', 'thickness_mm'],
  bends: ['category', 'thickness_mm'],
  sheets: ['category', 'thickness_mm'],
  holes: ['kind', 'spec'],
  finishes: ['name'],
  settings: ['name'],
};

/** The fields that make up a row's identity in a library. */
export function IDENTITY_FIELDS(library: LibraryKind): readonly string[] {
  return IDENTITY[library];
}
