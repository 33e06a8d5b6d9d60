import { fireEvent, render, screen } from '@testing-library/preact';
import { beforeEach, describe, expect, test, vi } from 'vitest';
import { ConfirmDialog } from './ConfirmDialog';
import { readPageSize, savePageSize } from './page-size';
import { PageSizeSelect } from './PageSizeSelect';
import { SegmentedFilter } from './SegmentedFilter';

beforeEach(() => localStorage.clear());

describe('page sizes', () => {
  test.each([
    ['nothing stored', null, 20],
    ['"50"', '50', 50],
    ['"10"', '10', 10],
    ['"30"', '30', 20],
    ['"abc"', 'abc', 20],
    ['"25.0"', '25.0', 20],
  ])('reading %s', (_name, stored, expected) => {
    if (stored !== null) localStorage.setItem('quorvane.page-size.changes', stored);
    expect(readPageSize('changes')).toBe(expected);
  });

  test('saving stores a valid size and replaces another by 20', () => {
    expect(savePageSize('changes', 50)).toBe(50);
    expect(localStorage.getItem('quorvane.page-size.changes')).toBe('50');
    expect(savePageSize('changes', 33)).toBe(20);
    expect(localStorage.getItem('quorvane.page-size.changes')).toBe('20');
  });

  test('a storage failure reads as 20 and saving still reports the size', () => {
    const get = vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    const set = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('denied');
    });
    expect(readPageSize('changes')).toBe(20);
    expect(savePageSize('changes', 15)).toBe(15);
    get.mockRestore();
    set.mockRestore();
  });

  test('the select shows 20 for an unknown value, stores a choice for its list and reports it', () => {
    const onChange = vi.fn();
    const { rerender } = render(<PageSizeSelect listId="website-pages" value={33} onChange={onChange} />);
    const select = screen.getByRole('combobox', { name: 'Items per page' }) as HTMLSelectElement;
    expect(select.value).toBe('20');
    fireEvent.change(select, { target: { value: '50' } });
    expect(onChange).toHaveBeenCalledWith(50);
    expect(localStorage.getItem('quorvane.page-size.website-pages')).toBe('50');
    rerender(<PageSizeSelect value={10} onChange={onChange} />);
    fireEvent.change(screen.getByRole('combobox'), { target: { value: '25' } });
    expect(onChange).toHaveBeenLastCalledWith(25);
    expect(localStorage.length).toBe(1);
  });
});

test('ConfirmDialog while pending', () => {
  const onConfirm = vi.fn();
  const { rerender } = render(
    <ConfirmDialog
      title="Pause page"
      message="Stop checking?"
      confirmLabel="Pause"
      pending={false}
      onConfirm={onConfirm}
      onCancel={() => undefined}
    />,
  );
  expect(screen.getByRole('dialog', { name: 'Pause page' })).toBeInTheDocument();
  fireEvent.click(screen.getByRole('button', { name: 'Pause' }));
  expect(onConfirm).toHaveBeenCalledOnce();
  rerender(
    <ConfirmDialog
      title="Pause page"
      message="Stop checking?"
      confirmLabel="Pause"
      pending
      onConfirm={onConfirm}
      onCancel={() => undefined}
    />,
  );
  expect(screen.getByRole('button', { name: 'Saving…' })).toBeDisabled();
  expect(screen.getByRole('button', { name: 'Cancel' })).toBeDisabled();
});

test('SegmentedFilter marks the current value and reports every click', () => {
  const onChange = vi.fn();
  render(
    <SegmentedFilter
      label="Status"
      value="open"
      options={[
        { value: 'open', label: 'Open' },
        { value: 'closed', label: 'Closed' },
      ]}
      onChange={onChange}
    />,
  );
  expect(screen.getByRole('group', { name: 'Status' })).toBeInTheDocument();
  expect(screen.getByRole('button', { name: 'Open' })).toHaveAttribute('aria-pressed', 'true');
  expect(screen.getByRole('button', { name: 'Closed' })).toHaveAttribute('aria-pressed', 'false');
  fireEvent.click(screen.getByRole('button', { name: 'Open' }));
  expect(onChange).toHaveBeenCalledWith('open');
});
