import { describe, expect, it } from 'vitest';
import {
  base64ToBytes,
  displayWidth,
  formatBytes,
  frameGeometry,
  framePlacement,
  imageMimeType,
  isPixelated,
  sizeChange,
  swipeClip,
  swipePercent,
} from './image-compare';

describe('image comparison helpers', () => {
  it.each([
    ['icons/app.PNG', 'image/png'],
    ['a.jpeg', 'image/jpeg'],
    ['logo.svg', 'image/svg+xml'],
    ['scan.tif', 'image/tiff'],
    ['favicon.ico', 'image/x-icon'],
    ['data.bin', 'application/octet-stream'],
    ['Makefile', 'application/octet-stream'],
  ])('types %s as %s', (path, type) => expect(imageMimeType(path)).toBe(type));

  it('formats byte sizes with 1 KB = 1024 B', () => {
    expect([0, 1023, 1024, 1536, 1048575, 1048576, 5 * 1048576].map(formatBytes)).toEqual([
      '0 B',
      '1023 B',
      '1.0 KB',
      '1.5 KB',
      '1024.0 KB',
      '1.0 MB',
      '5.0 MB',
    ]);
  });

  it('doubles small images up to 480 pixels and keeps large ones', () => {
    expect([16, 300, 1000].map(displayWidth)).toEqual([32, 480, 1000]);
    expect([isPixelated(16), isPixelated(64), isPixelated(65)]).toEqual([true, true, false]);
  });

  it.each([
    ['growth', 1000, 1210, { text: '(+21%)', grew: true }],
    ['shrinkage', 1000, 750, { text: '(-25%)', grew: false }],
    ['a change that rounds to nothing', 1000, 1004, null],
    ['an empty old image', 0, 500, null],
  ])('shows the size change for %s', (_name, before, after, expected) => {
    expect(sizeChange(before, after)).toEqual(expected);
  });

  it('frames the overlay modes by the larger width and height', () => {
    expect(frameGeometry({ w: 16, h: 40 }, { w: 30, h: 20 })).toEqual({ w: 30, h: 40, aspectRatio: '30 / 40', maxWidth: 60 });
  });

  it('places both images at one scale, centred in the frame', () => {
    expect(framePlacement({ w: 300, h: 100 }, { w: 300, h: 200 })).toEqual({ left: 0, top: 25, width: 100, height: 50 });
    expect(framePlacement({ w: 150, h: 200 }, { w: 300, h: 200 })).toEqual({ left: 25, top: 0, width: 50, height: 100 });
  });

  it('shows only the after image at 0 % and only the before image at 100 %', () => {
    expect(swipeClip(0)).toBe('inset(0 100% 0 0)');
    expect(swipeClip(100)).toBe('inset(0 0% 0 0)');
    expect([swipePercent(90, 100, 200), swipePercent(200, 100, 200), swipePercent(400, 100, 200)]).toEqual([0, 50, 100]);
  });

  it('decodes Base64 into bytes', () => {
    expect([...base64ToBytes('AAH/')]).toEqual([0, 1, 255]);
  });
});
