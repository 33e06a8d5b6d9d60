import { render, screen } from '@testing-library/preact';

test('preact renders under jsdom', () => {
  render(<p>Quorvane is starting.</p>);
  expect(screen.getByText('Quorvane is starting.')).toBeInTheDocument();
});
