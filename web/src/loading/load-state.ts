// What a screen shows of one load: loading, the data, or the sentence of its failure.
export type LoadState<T> = { status: 'loading' } | { status: 'ready'; data: T } | { status: 'error'; message: string };
