// A hash table of triples of 32-bit numbers, each numbered in order of first appearance: vertex
// positions (as float bit patterns) and triangles (as sorted vertex numbers) of large models,
// without a string or an object per entry.

const EMPTY = -1;

export class TripleTable {
  private keys: Uint32Array;
  private numbers: Int32Array;
  private mask: number;
  private count = 0;

  constructor(expected = 16) {
    let capacity = 16;
    while (capacity < expected * 2) capacity *= 2;
    this.keys = new Uint32Array(capacity * 3);
    this.numbers = new Int32Array(capacity).fill(EMPTY);
    this.mask = capacity - 1;
  }

  get size(): number {
    return this.count;
  }

  /** The triple's number: its own when it was added before, else the next one. */
  add(a: number, b: number, c: number): number {
    const slot = this.slotOf(a, b, c);
    const known = this.numbers[slot]!;
    if (known !== EMPTY) return known;
    const number = this.count++;
    this.numbers[slot] = number;
    this.keys[slot * 3] = a;
    this.keys[slot * 3 + 1] = b;
    this.keys[slot * 3 + 2] = c;
    if (this.count * 2 > this.numbers.length) this.grow();
    return number;
  }

  has(a: number, b: number, c: number): boolean {
    return this.numbers[this.slotOf(a, b, c)] !== EMPTY;
  }

  /** The slot holding the triple, or the empty slot where it would go. */
  private slotOf(a: number, b: number, c: number): number {
    let slot = hash(a, b, c) & this.mask;
    const { keys, numbers } = this;
    while (numbers[slot] !== EMPTY && (keys[slot * 3] !== a || keys[slot * 3 + 1] !== b || keys[slot * 3 + 2] !== c)) slot = (slot + 1) & this.mask;
    return slot;
  }

  private grow(): void {
    const { keys, numbers } = this;
    this.keys = new Uint32Array(keys.length * 2);
    this.numbers = new Int32Array(numbers.length * 2).fill(EMPTY);
    this.mask = this.numbers.length - 1;
    for (let old = 0; old < numbers.length; old++) {
      if (numbers[old] === EMPTY) continue;
      const a = keys[old * 3]!;
      const b = keys[old * 3 + 1]!;
      const c = keys[old * 3 + 2]!;
      const slot = this.slotOf(a, b, c);
      this.numbers[slot] = numbers[old]!;
      this.keys[slot * 3] = a;
      this.keys[slot * 3 + 1] = b;
      this.keys[slot * 3 + 2] = c;
    }
  }
}

function hash(a: number, b: number, c: number): number {
  let h = Math.imul(a, 0x9e3779b1) ^ Math.imul(b ^ (a >>> 15), 0x85ebca77) ^ Math.imul(c ^ (b >>> 13), 0xc2b2ae3d);
  h ^= h >>> 16;
  h = Math.imul(h, 0x7feb352d);
  return h ^ (h >>> 15);
}
