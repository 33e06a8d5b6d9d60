export function helpPath({ q = '', category = '' }: { q?: string; category?: string } = {}): string {
  const query = new URLSearchParams();
  if (q.trim() !== '') query.set('q', q);
  if (category !== '') query.set('category', category);
  const text = query.toString();
  return text ? `/help?${text}` : '/help';
}

export function helpArticlePath(articleId: string, { q = '' }: { q?: string } = {}): string {
  const path = `/help/${encodeURIComponent(articleId)}`;
  return q.trim() !== '' ? `${path}?${new URLSearchParams({ q }).toString()}` : path;
}
