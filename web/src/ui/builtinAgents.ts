// The built-in agents (names, summaries, efforts) as the pages show them.
import { atom } from 'jotai';
import { atomWithQuery } from 'jotai-tanstack-query';
import { queryOptions } from '@tanstack/react-query';
import { backendClient } from '../data/backendClient';
import { queryKeys } from '../data/queryKeys';
import type { BuiltinAgent, Job } from '../data/records';
import { userIdAtom } from '../state/session';
import { localizedText } from './format';

const AGENT_COLUMNS = 'id, name, summary, enabled, sort_order, default_effort, efforts, input_extensions, inputs_optional';

export const builtinAgentsQuery = queryOptions({
  queryKey: queryKeys.builtinAgents,
  queryFn: async (): Promise<BuiltinAgent[]> => {
    const { data, error } = await backendClient.from('builtin_agents').select(AGENT_COLUMNS).order('sort_order');
    if (error) throw error;
    return data as BuiltinAgent[];
  },
});

export const builtinAgentsAtom = atomWithQuery((get) => ({
  ...builtinAgentsQuery,
  enabled: !!get(userIdAtom),
  staleTime: 300_000,
}));

const NO_AGENTS: ReadonlyMap<string, BuiltinAgent> = new Map();

/** Agent id → agent; empty until the list has loaded. */
export const builtinAgentsByIdAtom = atom<ReadonlyMap<string, BuiltinAgent>>((get) => {
  const agents = get(builtinAgentsAtom).data;
  return agents ? new Map(agents.map((agent) => [agent.id, agent])) : NO_AGENTS;
});

/** A built-in agent's name in the UI language (its id while unknown); a custom task's label. */
export function jobAgentName(
  job: Pick<Job, 'builtin_agent'>,
  agentsById: ReadonlyMap<string, BuiltinAgent>,
  customLabel: string,
): string {
  if (!job.builtin_agent) return customLabel;
  const agent = agentsById.get(job.builtin_agent);
  return (agent && localizedText(agent.name)) || job.builtin_agent;
}
