// The quotation files among a version's outputs, and the names of a new revision's files.
import type { JobArtifact } from '../data/records';
import { localIsoDate } from '../ui/format';
import type { PreviewIssue } from './records';

export interface QuotationOutputs {
  page?: JobArtifact;
  internal?: JobArtifact;
  data?: JobArtifact;
  /** The -R number of the chosen data file; 0 without a suffix or without a data file. */
  revision: number;
}

export interface QuotationFileNames {
  client: string;
  internal: string;
  workbook: string;
  data: string;
}

const CLIENT_NAME = /^(?:报价单|quotation)(?:-R([1-9]\d*))?\.html$/i;
const INTERNAL_NAME = /^(?:成本核算|cost-breakdown)(?:-R([1-9]\d*))?\.html$/i;
// Any digits after -R: the root version is R0, and a data file must never show among the outputs.
const DATA_NAME = /^quotation(?:-R(\d+))?\.json$/i;

/** Among the artifacts whose name matches, the one with the highest -R number (the first on ties). */
function latest(artifacts: readonly JobArtifact[], pattern: RegExp): { artifact?: JobArtifact; revision: number } {
  let best: { artifact?: JobArtifact; revision: number } = { revision: 0 };
  for (const artifact of artifacts) {
    const match = pattern.exec(artifact.name);
    if (!match) continue;
    const revision = match[1] ? Number(match[1]) : 0;
    if (!best.artifact || revision > best.revision) best = { artifact, revision };
  }
  return best;
}

export function findQuotationOutputs(outputs: readonly JobArtifact[]): QuotationOutputs {
  const data = latest(outputs, DATA_NAME);
  return {
    page: latest(outputs, CLIENT_NAME).artifact,
    internal: latest(outputs, INTERNAL_NAME).artifact,
    data: data.artifact,
    revision: data.revision,
  };
}

/** True for a quotation data file, which users never see among the outputs. */
export function isQuotationDataName(name: string): boolean {
  return DATA_NAME.test(name);
}

export function quotationFileNames(locale: string, n: number): QuotationFileNames {
  const english = locale === 'en';
  const client = english ? 'quotation' : '报价单';
  return {
    client: `${client}-R${n}.html`,
    internal: `${english ? 'cost-breakdown' : '成本核算'}-R${n}.html`,
    workbook: `${client}-R${n}.xlsx`,
    data: `quotation-R${n}.json`,
  };
}

/** The quotation number of revision n: one trailing -R suffix replaced. */
export function revisionNumber(number: string, n: number): string {
  return `${number.replace(/-R\d+$/, '')}-R${n}`;
}

/** Today's local date, the date every preview and workbook is made with. */
export function localDateIso(): string {
  return localIsoDate();
}

/** The issue's text in the UI language. */
export function issueText(issue: PreviewIssue, language: string): string {
  return language.startsWith('zh') ? issue['zh-CN'] : issue.en;
}
