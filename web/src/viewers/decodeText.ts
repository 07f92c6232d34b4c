export { decodeText, textDecoderOf, textEncodingOf, type TextEncoding } from '../../web-workers/textEncoding';
