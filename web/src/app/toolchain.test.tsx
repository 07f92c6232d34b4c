import { expect, test } from 'vitest';
import { render, screen } from '@testing-library/react';

test('components render in jsdom', () => {
  render(<p>VORN Corvane</p>);
  expect(screen.getByText('VORN Corvane')).toBeTruthy();
});
