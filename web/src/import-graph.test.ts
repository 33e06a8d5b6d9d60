import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { expect, test } from 'vitest';

// Modules depend one way: a cycle means two modules can no longer be understood (or tested) apart.
const root = resolve(__dirname);

// The folders of the product from the top of the interface down. A folder may import from itself
// and from the folders below it, never from one above: the areas stand on a floor of shared pieces
// (widgets, loading, links, analytics, the request layer, formatting, the bridge) that knows no
// area. A new folder takes its place in this list. The tests' own folder is no part of it.
const testSupport = 'test-support';
const folderOrder = [
  '',
  'desktop',
  'app',
  'notifications',
  'dashboard',
  'reports',
  'watchlists',
  'billing',
  'companies',
  'monitoring',
  'geographic',
  'changes',
  'preferences',
  'help',
  'widgets',
  'loading',
  'links',
  'analytics',
  'api',
  'format',
  'bridge',
];

function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return path === join(root, testSupport) ? [] : sourceFiles(path);
    return /\.tsx?$/.test(name) && !/\.test\.tsx?$/.test(name) && name !== 'test-setup.ts' ? [path] : [];
  });
}

function resolveImport(from: string, specifier: string): string | null {
  if (!specifier.startsWith('.')) return null;
  const base = resolve(dirname(from), specifier);
  for (const candidate of [base, `${base}.ts`, `${base}.tsx`, join(base, 'index.ts'), join(base, 'index.tsx')]) {
    try {
      if (statSync(candidate).isFile()) return candidate;
    } catch {
      // try the next form
    }
  }
  return null;
}

// Every source file with the interface files it imports at run time (type-only imports and
// stylesheets or images left out).
function importGraph(): Map<string, string[]> {
  const edges = new Map<string, string[]>();
  for (const file of sourceFiles(root)) {
    const text = readFileSync(file, 'utf8');
    const targets = [...text.matchAll(/^\s*(?:import|export)\s[^;]*?from\s+'([^']+)'/gms)]
      .filter((m) => !/^\s*import\s+type\s/.test(m[0]))
      .map((m) => resolveImport(file, m[1]))
      .filter((target): target is string => target !== null && !/\.(css|png|webp|svg)$/.test(target));
    edges.set(file, targets);
  }
  return edges;
}

const folderOf = (file: string) => {
  const path = relative(root, file);
  return path.includes(sep) ? path.split(sep)[0] : '';
};

test('no import cycle in the interface sources', () => {
  const edges = importGraph();
  const cycles: string[] = [];
  const state = new Map<string, 'open' | 'done'>();
  const stack: string[] = [];
  const visit = (file: string) => {
    state.set(file, 'open');
    stack.push(file);
    for (const next of edges.get(file) ?? []) {
      if (state.get(next) === 'open') {
        cycles.push(
          stack
            .slice(stack.indexOf(next))
            .concat(next)
            .map((f) => relative(root, f))
            .join(' -> '),
        );
      } else if (!state.has(next)) visit(next);
    }
    stack.pop();
    state.set(file, 'done');
  };
  for (const file of edges.keys()) if (!state.has(file)) visit(file);
  expect(cycles).toEqual([]);
});

test('no folder imports one above it, every folder has its place, and the product imports no test code', () => {
  const upward: string[] = [];
  const unplaced = new Set<string>();
  const testCode: string[] = [];
  for (const [file, targets] of importGraph()) {
    const from = folderOf(file);
    if (!folderOrder.includes(from)) unplaced.add(from);
    for (const target of targets) {
      const to = folderOf(target);
      if (to === testSupport) testCode.push(`${relative(root, file)} -> ${relative(root, target)}`);
      else if (!folderOrder.includes(to)) unplaced.add(to);
      else if (folderOrder.indexOf(to) < folderOrder.indexOf(from))
        upward.push(`${relative(root, file)} -> ${relative(root, target)}`);
    }
  }
  expect([...unplaced]).toEqual([]);
  expect(upward).toEqual([]);
  expect(testCode).toEqual([]);
});
