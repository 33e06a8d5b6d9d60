import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { OverflowMenu, type OverflowMenuItem } from './OverflowMenu';

afterEach(cleanup);

function items(chosen: string[], disabled: string[] = []): OverflowMenuItem[] {
  return ['History', 'Geographic', 'Resume', 'Archive', 'Replace'].map((label) => ({
    id: label.toLowerCase(),
    label,
    disabled: disabled.includes(label),
    hint: disabled.includes(label) ? `${label} is unavailable` : undefined,
    onSelect: () => chosen.push(label),
  }));
}

const focused = () => (document.activeElement as HTMLElement | null)?.textContent;
const key = (name: string) => fireEvent.keyDown(document.activeElement!, { key: name });

describe('overflow menu', () => {
  test('no items, no button', () => {
    const { container } = render(<OverflowMenu label="Actions for Pricing" items={[]} />);
    expect(container).toBeEmptyDOMElement();
  });

  test('arrow keys move over enabled items with wrap; Home and End; Escape returns focus', () => {
    const chosen: string[] = [];
    render(<OverflowMenu label="Actions for Pricing" items={items(chosen, ['Geographic', 'Replace'])} />);
    const button = screen.getByRole('button', { name: 'Actions for Pricing' });
    expect(button).toHaveAttribute('aria-haspopup', 'menu');
    expect(button).toHaveAttribute('aria-expanded', 'false');
    fireEvent.keyDown(button, { key: 'ArrowDown' });
    expect(screen.getByRole('menu', { name: 'Actions for Pricing' })).toBeInTheDocument();
    expect(button).toHaveAttribute('aria-expanded', 'true');
    expect(focused()).toBe('History');
    const sequence: [string, string][] = [
      ['ArrowDown', 'Resume'],
      ['ArrowDown', 'Archive'],
      ['ArrowDown', 'History'],
      ['ArrowUp', 'Archive'],
      ['Home', 'History'],
      ['End', 'Archive'],
    ];
    for (const [name, expected] of sequence) {
      key(name);
      expect(focused(), name).toBe(expected);
    }
    key('Escape');
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).toBe(button);
    expect(chosen).toEqual([]);
  });

  test('choosing closes and runs the item; a disabled item shows its hint and cannot be chosen', () => {
    const chosen: string[] = [];
    render(<OverflowMenu label="Actions" items={items(chosen, ['Resume'])} />);
    fireEvent.click(screen.getByRole('button', { name: 'Actions' }));
    const resume = screen.getByRole('menuitem', { name: 'Resume' });
    expect(resume).toHaveAttribute('aria-disabled', 'true');
    expect(resume).toHaveAttribute('title', 'Resume is unavailable');
    fireEvent.click(resume);
    expect(chosen).toEqual([]);
    expect(screen.getByRole('menu')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('menuitem', { name: 'Archive' }));
    expect(chosen).toEqual(['Archive']);
    expect(screen.queryByRole('menu')).toBeNull();
  });

  test('with every item disabled, focus goes to the first and the arrow keys stay put', () => {
    const chosen: string[] = [];
    const all = ['History', 'Geographic', 'Resume', 'Archive', 'Replace'];
    render(<OverflowMenu label="Actions" items={items(chosen, all)} />);
    fireEvent.keyDown(screen.getByRole('button', { name: 'Actions' }), { key: 'ArrowUp' });
    expect(focused()).toBe('History');
    key('ArrowDown');
    expect(focused()).toBe('History');
  });

  test('Tab and a press outside close it', () => {
    render(
      <div>
        <button type="button">Elsewhere</button>
        <OverflowMenu label="Actions" items={items([])} />
      </div>,
    );
    const button = screen.getByRole('button', { name: 'Actions' });
    fireEvent.click(button);
    key('Tab');
    expect(screen.queryByRole('menu')).toBeNull();
    fireEvent.click(button);
    fireEvent.mouseDown(screen.getByRole('menuitem', { name: 'Archive' }));
    expect(screen.getByRole('menu')).toBeInTheDocument();
    fireEvent.mouseDown(screen.getByRole('button', { name: 'Elsewhere' }));
    expect(screen.queryByRole('menu')).toBeNull();
  });

  test('placed on opening and again when the window is resized', () => {
    vi.spyOn(window, 'innerWidth', 'get').mockReturnValue(1000);
    vi.spyOn(window, 'innerHeight', 'get').mockReturnValue(700);
    render(<OverflowMenu label="Actions" items={items([])} />);
    const button = screen.getByRole('button', { name: 'Actions' });
    let right = 1000;
    vi.spyOn(button, 'getBoundingClientRect').mockImplementation(() => ({ top: 100, bottom: 130, right }) as DOMRect);
    fireEvent.click(button);
    const menu = screen.getByRole('menu');
    expect(menu.style.left).toBe('792px');
    expect(menu.style.top).toBe('134px');
    right = 500;
    fireEvent(window, new Event('resize'));
    expect(menu.style.left).toBe('300px');
    vi.restoreAllMocks();
  });
});
