import { describe, expect, it } from 'vitest';
import { changeIconSvg } from './change-icons';

describe('change icons', () => {
  it('draws at the asked size, scaled from the 24-unit grid, and reuses the markup', () => {
    const svg = changeIconSvg('minus', 12);
    expect(svg).toBe(
      '<svg class="icon" width="12" height="12" fill="none" stroke="currentColor" stroke-width="0.9" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M2.5 6h7"/></svg>',
    );
    expect(changeIconSvg('minus', 12)).toBe(svg);
    expect(changeIconSvg('undo', 24).match(/<path /g)).toHaveLength(2);
  });
});
