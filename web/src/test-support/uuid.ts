// UUID text numbered for a test: uuid(7) is 00000000-0000-4000-8000-000000000007.
export const uuid = (n: number) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;
