// The quotation model as other features use it.
export { sortedJson } from './changes';
export { firstCodePoints } from './company';
export { isForbiddenKey } from './paths';
