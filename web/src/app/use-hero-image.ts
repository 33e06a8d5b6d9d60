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
      // Decoded off the page's thread before it is drawn: decoding 1672 by 941 pixels while the
      // first screen paints would hold that screen back.
      const use = () => {
        if (live) setUsable(address);
      };
      image.decode().then(use, use);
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
