import { expect, test } from 'vitest';
import { pageLabel } from './notification-records';

test.each([
  ['https://shop.example.com/pricing?x=1', 'shop.example.com/pricing'],
  ['https://shop.example.com/', 'shop.example.com'],
  ['http://shop.example.com:8080/a', 'shop.example.com:8080/a'],
  ['not a url', 'not a url'],
])('page label of %s', (address, expected) => {
  expect(pageLabel(address)).toBe(expected);
});
