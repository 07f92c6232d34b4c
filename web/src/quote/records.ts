// The engine's records as JSON values (snake_case keys). What the engine reads (`Doc`) is typed
// loosely on purpose: documents are edited by path and may hold keys of any shape until the
// engine checks them; what it writes (`Quote`, `PreviewResult`) is typed in full.

/** A JSON object as the engine reads and writes it. */
export type JsonObject = { [key: string]: unknown };

export type Complexity = 'simple' | 'normal' | 'complex';
export type Method = 'cut' | 'bend' | 'length' | 'area' | 'count' | 'estimate';
export type Level = 'none' | 'low' | 'medium' | 'high';

export interface Customer {
  company?: string;
  contact?: string;
  phone?: string;
  email?: string;
  address?: string;
}

export interface Requirement {
  topic?: string;
  detail?: string;
  source?: string;
}

export interface Source {
  file?: string;
  content?: string;
}

export interface Risk {
  level?: string;
  note?: string;
}

export interface SheetPart {
  name?: string;
  material?: string;
  thickness_mm?: number;
  length_mm?: number;
  width_mm?: number;
  qty?: number;
  weight_kg?: number | null;
  price_per_kg?: number | null;
  density?: number | null;
  basis?: string;
  assumed?: boolean;
  cut_m?: number;
  pierces?: number;
  bends?: number;
  bend_level?: Complexity;
  hand_cut_hours?: number;
  hand_bend_hours?: number;
}

export interface Process {
  process?: string;
  hours?: number;
  basis?: string;
  assumed?: boolean;
  amount?: number;
  level?: Complexity;
  computed?: boolean;
  hand_hours?: number;
}

export interface Bought {
  name?: string;
  spec?: string;
  qty?: number;
  unit?: string;
  unit_cost?: number;
  basis?: string;
  assumed?: boolean;
}

export interface Item {
  name?: string;
  drawing_no?: string;
  spec?: string;
  material?: string;
  finish?: string;
  quantity?: number;
  unit?: string;
  lead_time?: string;
  remarks?: string;
  sources?: string[];
  sheet_parts?: SheetPart[];
  processes?: Process[];
  purchased?: Bought[];
  outsourced?: Bought[];
  confidence?: string;
  risks?: Risk[];
  confirm?: string[];
  price_excl_tax?: number;
}

export interface Terms {
  lead_time?: string;
  delivery?: string;
  payment?: string;
  invoice?: string;
  packaging?: string;
  warranty?: string;
  notes?: string[];
}

/** The drafted quotation content; every key is optional. */
export interface Draft {
  customer?: Customer;
  project?: string;
  inquiry_ref?: string;
  inquiry_date?: string;
  summary?: string;
  requirements?: Requirement[];
  items?: Item[];
  assumptions?: string[];
  questions?: string[];
  client_notes?: string[];
  terms?: Terms;
  sources?: Source[];
  [key: string]: unknown;
}

/** The quoting company; the same record is the organisation's company profile. */
export interface Supplier {
  business?: string;
  name?: string;
  name_en?: string;
  address?: string;
  contact?: string;
  phone?: string;
  email?: string;
  website?: string;
  tax_id?: string;
  bank?: string;
  bank_account?: string;
  logo?: string;
}

export interface Material {
  grade: string;
  aliases?: string[];
  density: number;
  price_per_kg: number;
  category?: string;
}

export interface Levels {
  simple: number;
  normal: number;
  complex: number;
}

export interface ProcessStd {
  name: string;
  aliases?: string[];
  method?: Method;
  levels?: Levels;
  setup_h?: number;
  rate?: number;
  note?: string;
}

export interface CutRow {
  category: string;
  thickness_mm: number;
  speed_m_min: number;
  pierce_s?: number;
  note?: string;
}

/** The price list and rates; an absent key takes the built-in value. */
export interface Pricing {
  supplier?: Supplier;
  number_prefix?: string;
  utc_offset_hours?: number;
  validity_days?: number;
  materials?: Material[];
  material_loss?: number;
  labor_rate?: number;
  labor_redundancy?: number;
  overhead_rate?: number;
  purchased_markup?: number;
  outsourced_markup?: number;
  packaging_rate?: number;
  logistics_rate?: number;
  gross_margin?: number;
  min_unit_price?: number;
  vat_rate?: number;
  stock_sheet_mm?: number[];
  terms?: Terms;
  processes?: ProcessStd[];
  cutting?: CutRow[];
  [key: string]: unknown;
}

/** A quotation document: the agent's draft and the organisation's pricing. */
export interface Doc {
  draft: Draft;
  pricing: Pricing;
}

/** A problem found while pricing, in three voices. */
export interface Issue {
  agent: string;
  item: number | null;
  name: string;
  zh: string;
  en: string;
  path: string | null;
}

export interface Rates {
  material_loss: number;
  labor_rate: number;
  labor_redundancy: number;
  overhead_rate: number;
  purchased_markup: number;
  outsourced_markup: number;
  packaging_rate: number;
  logistics_rate: number;
  gross_margin: number;
  min_unit_price: number;
  vat_rate: number;
  materials: Material[];
}

export interface PartCost {
  part: number;
  name: string;
  material: string;
  thickness_mm: number;
  length_mm: number;
  width_mm: number;
  qty: number;
  unit_weight_kg: number;
  weight_kg: number;
  price_per_kg: number;
  cost: number;
  basis: string;
  assumed: boolean;
}

export interface ProcessCost {
  name: string;
  line: number | null;
  hours: number;
  computed_hours: number;
  hand: boolean;
  rate: number;
  cost: number;
  formula: string;
  computed: boolean;
  assumed: boolean;
  part: number | null;
  std: number | null;
  cut_row: number | null;
}

/** One priced item; figures are per unit of the item unless named `total_`. */
export interface Line {
  ok: boolean;
  parts: PartCost[];
  material_cost: number;
  evaluated_hours: number;
  hours: number;
  labor_cost: number;
  overhead_cost: number;
  purchased_cost: number;
  outsourced_cost: number;
  subtotal: number;
  packaging_cost: number;
  logistics_cost: number;
  production_cost: number;
  gross_profit: number;
  price_excl_tax: number;
  price_incl_tax: number;
  total_excl_tax: number;
  total_incl_tax: number;
  uncertain_cost: number;
  uncertain_share: number;
  assumed: string[];
  warnings: Issue[];
  risk: Level;
  computed_price: number;
  manual_price: boolean;
  raised_to_minimum: boolean;
  processes: ProcessCost[];
}

export interface Totals {
  cost: number;
  excl_tax: number;
  tax: number;
  incl_tax: number;
  gross_profit: number;
  uncertain_share: number;
}

export interface StockLine {
  material: string;
  thickness_mm: number;
  net_kg: number;
  gross_kg: number;
  sheets: number | null;
  cost: number;
}

export interface BoughtLine {
  name: string;
  spec: string;
  unit: string;
  qty: number;
  unit_cost: number;
  cost: number;
}

export interface Purchase {
  stock: StockLine[];
  parts: BoughtLine[];
  outsourced: BoughtLine[];
}

/**
 * A priced quotation, also the content of a saved quotation data file. Files written before the
 * pricing was stored lack `pricing`.
 */
export interface Quote {
  pricing?: Pricing;
  number: string;
  date: string;
  valid_until: string;
  locale: string;
  draft: Draft;
  terms: Terms;
  supplier: Supplier;
  rates: Rates;
  lines: Line[];
  totals: Totals;
  purchase: Purchase;
  warnings: Issue[];
  complete: boolean;
}

/** An issue of a preview, with both texts prefixed by the item it belongs to. */
export interface PreviewIssue {
  'zh-CN': string;
  en: string;
  item: number | null;
  path: string | null;
}

/** The engine's answer to a preview; the documents and the quote are null when unreadable. */
export interface PreviewResult {
  errors: PreviewIssue[];
  warnings: PreviewIssue[];
  complete: boolean;
  client_html: string | null;
  internal_html: string | null;
  quote: Quote | null;
}
