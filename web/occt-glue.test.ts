import { describe, expect, it } from 'vitest';
import { patchOcctGlue } from './occt-glue';
import { loadOcctFrom, occtGlueText } from './tests/occtModule';
import { BOX, stepBytes } from './tests/stepFixtures';
import { occtParams } from './web-workers/stepReader';

describe("occt-import-js's glue under a policy without eval", () => {
  it('starts and reads a model only once its eval is taken out', async () => {
    await expect(loadOcctFrom(occtGlueText())).rejects.toThrow(/Code generation from strings disallowed/);
    const occt = await loadOcctFrom(patchOcctGlue(occtGlueText()));
    const result = occt.ReadStepFile(stepBytes(BOX), occtParams());
    expect(result.success).toBe(true);
    expect(result.meshes?.[0]?.index.array).toHaveLength(36);
  }, 60_000);

  it('stops the build on a glue it does not know', () => {
    expect(() => patchOcctGlue('var Module = {};')).toThrow(/not the one expected/);
    const twice = occtGlueText().replace('var reflectConstruct', 'new Function("return 1");var reflectConstruct');
    expect(() => patchOcctGlue(twice)).toThrow(/still compiles source text/);
  });
});
