import { useLayoutEffect, useState } from 'preact/hooks';
import { apiFetch } from '../api/client';
import { errorText, isAbortError } from '../api/errors';
import { readReply } from '../api/read-reply';

export interface FetchedImage {
  address: string | null;
  error: string | null;
}

// Fetches an image through the request layer and shows it from an address of its own, which is
// released when the path changes or the holder goes away; a late reply after that is ignored. A
// layout effect: the request goes as the holder is committed, and the release and the abort happen
// as it goes, not a frame later.
export function useFetchedImage(path: string, fallback: string): FetchedImage {
  const [image, setImage] = useState<FetchedImage>({ address: null, error: null });
  useLayoutEffect(() => {
    const controller = new AbortController();
    let address: string | null = null;
    setImage({ address: null, error: null });
    apiFetch(path, { signal: controller.signal })
      .then((response) => {
        readReply(response, { fallback, serviceMessage: 'error-record' });
        if (controller.signal.aborted) return;
        const bytes = response.bytes() as Uint8Array<ArrayBuffer>;
        address = URL.createObjectURL(new Blob([bytes], { type: response.contentType ?? 'image/png' }));
        setImage({ address, error: null });
      })
      .catch((failure: unknown) => {
        if (controller.signal.aborted || isAbortError(failure)) return;
        setImage({ address: null, error: errorText(failure, fallback) });
      });
    return () => {
      controller.abort();
      if (address) URL.revokeObjectURL(address);
    };
  }, [path, fallback]);
  return image;
}
