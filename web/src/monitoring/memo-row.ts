import { Component, h, type FunctionComponent } from 'preact';

// A row that renders again only when one of its props changed by identity: polled lists keep
// equal records and stable callbacks, so an unchanged row costs one comparison.
export function memoRow<P extends object>(render: FunctionComponent<P>): FunctionComponent<P> {
  class MemoRow extends Component<P> {
    shouldComponentUpdate(next: P): boolean {
      const current = this.props as Record<string, unknown>;
      const upcoming = next as Record<string, unknown>;
      for (const key in upcoming) if (upcoming[key] !== current[key]) return true;
      for (const key in current) if (!(key in upcoming)) return true;
      return false;
    }

    render(props: P) {
      return h(render, props);
    }
  }
  return MemoRow as unknown as FunctionComponent<P>;
}
