// The company logo as it is stored: drawn into the 600 × 200 box (never enlarged) and kept as a
// PNG or WebP data address small enough for the settings row and for printing.

export const LOGO_MAX_CHARS = 400_000;
export const LOGO_BOX = { width: 600, height: 200 } as const;

/** The logo is still too large as PNG and as WebP after scaling. */
export class LogoTooLargeError extends Error {
  constructor() {
    super('the logo is too large even after scaling');
    this.name = 'LogoTooLargeError';
  }
}

/** The canvas size for an image of the natural size: fitted into the box, at least 1 × 1. */
export function logoCanvasSize(width: number, height: number): { width: number; height: number } {
  const [w, h] = width > 0 && height > 0 ? [width, height] : [LOGO_BOX.width, LOGO_BOX.height];
  const scale = Math.min(1, LOGO_BOX.width / w, LOGO_BOX.height / h);
  return { width: Math.max(1, Math.round(w * scale)), height: Math.max(1, Math.round(h * scale)) };
}

async function decodeImage(address: string): Promise<HTMLImageElement> {
  const image = new Image();
  image.src = address;
  await image.decode();
  return image;
}

const EXPORTS: readonly [type: string, quality?: number][] = [['image/png'], ['image/webp', 0.9]];

/** The image file as a stored logo; SVG and JPEG files come out as PNG or WebP. */
export async function fitLogo(file: Blob): Promise<string> {
  const address = URL.createObjectURL(file);
  try {
    const image = await decodeImage(address);
    const size = logoCanvasSize(image.naturalWidth, image.naturalHeight);
    const canvas = document.createElement('canvas');
    canvas.width = size.width;
    canvas.height = size.height;
    const context = canvas.getContext('2d');
    if (!context) throw new Error('no 2D canvas');
    context.drawImage(image, 0, 0, size.width, size.height);
    for (const [type, quality] of EXPORTS) {
      // A canvas that cannot write the type answers PNG instead; the prefix test tells.
      const data = canvas.toDataURL(type, quality);
      if (data.startsWith(`data:${type};base64,`) && data.length <= LOGO_MAX_CHARS) return data;
    }
    throw new LogoTooLargeError();
  } finally {
    URL.revokeObjectURL(address);
  }
}
