// A custom task's run in the trial: the agent reads the instruction (and the files, if any),
// plans, works, and answers with a short result file. The trial has no real engine behind it,
// so the answer says plainly that it was simulated.
import { progress, toolCall } from '../jobScripts';
import type { JobScriptStep } from '../simulatedJobWorker';
import { agentMessage, agentThought, closing, markdownText, opening, say, type RunContext } from './runContext';

/** The first line of the instruction, cut to a readable length. */
function headline(instructions: string): string {
  const first = instructions.trim().split('\n')[0] ?? '';
  return first.length > 120 ? `${first.slice(0, 119)}…` : first;
}

export function* customTaskRun(ctx: RunContext): Generator<JobScriptStep> {
  yield* opening(ctx);
  const task = headline(String(ctx.job.instructions ?? '')) || String(ctx.job.title ?? '');
  yield agentThought(say(ctx, `The task: ${task}`, `任务：${task}`));
  yield { kind: 'event', event: 'plan', message: say(ctx, '1. Read the instruction and the files\n2. Do the work\n3. Write the result', '1. 阅读说明和文件\n2. 完成工作\n3. 写出结果') };
  if (ctx.inputs.length > 0) {
    yield progress('step_read', 'Reading files');
    yield* toolCall('read-inputs', { kind: 'read', title: say(ctx, 'Read the input files', '读取输入文件'), input: { paths: ctx.inputs }, output: say(ctx, `${ctx.inputs.length} file(s) read`, `已读取 ${ctx.inputs.length} 个文件`) });
  }
  yield progress('step_work', 'Working');
  // The reply is Markdown (the timeline, the result and result.md show it so): the task's own
  // words stay text in it.
  const named = markdownText(task);
  const reply = say(
    ctx,
    `This is the local trial: a simulated agent took the task “${named}” and wrote this placeholder result. A worker with a real engine does the work itself.`,
    `这是本地试用：模拟的智能体接下了任务“${named}”，并写出了这份示意结果。接入真实引擎的执行节点会真正完成任务。`,
  );
  yield progress('step_write', 'Writing files');
  yield agentMessage(reply);
  yield* closing(ctx, [{ kind: 'output', name: say(ctx, 'result.md', '结果.md'), bytes: `# ${named}\n\n${reply}\n`, mimeType: 'text/markdown' }], reply);
}
