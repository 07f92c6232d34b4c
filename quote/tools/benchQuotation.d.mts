/** The benchmark's quotation document of `lines` lines, with its draft only. */
export function benchQuotation(lines: number): { draft: Record<string, unknown> };
