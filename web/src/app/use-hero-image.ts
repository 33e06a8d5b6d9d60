import { useEffect, useState } from 'preact/hooks';

// The hero picture is PNG data under a ".webp" name; an engine that goes by the name refuses
// it, so on failure the bytes are fetched again and shown as what they really are.
export function useHeroImage(address: string): string | null {
  const [usable, setUsable] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    let objectUrl: string | null = null;
    setUsable(null);
    const image = new Image();
    image.onload = () => {
      if (live) setUsable(address);
    };
    image.onerror = () => {
      fetch(address)
        .then((reply) => {
          if (!reply.ok) throw new Error(`status ${reply.status}`);
          return reply.arrayBuffer();
        })
        .then((bytes) => {
          if (!live) return;
          objectUrl = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
          setUsable(objectUrl);
        })
        .catch(() => {
          if (live) setUsable(null);
        });
    };
    image.src = address;
    return () => {
      live = false;
      image.onload = null;
      image.onerror = null;
      if (objectUrl) URL.revokeObjectURL(objectUrl);
    };
  }, [address]);
  return usable;
}
