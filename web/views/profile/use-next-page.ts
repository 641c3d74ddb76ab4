// Loads the next page of a list while its end marker is in view, one page after another, until
// there is none. A page that failed is not asked for again while the marker stays in view (that
// would ask for it in a loop): only once the marker has left the view and come back, or on retry.
import { useCallback, useEffect, useRef, useState } from "react";

export interface Paging {
  hasNextPage: boolean;
  isFetchingNextPage: boolean;
  fetchNextPage: (options: { cancelRefetch: boolean }) => unknown;
  // Changes with every failed further page; 0 while the last further page did not fail.
  failure: number;
}

export interface NextPageControl {
  // The callback ref of the end marker.
  markerRef: (marker: Element | null) => void;
  // Asks for the failed page again.
  retry: () => void;
}

export function useNextPageOnView(paging: Paging): NextPageControl {
  const [marker, setMarker] = useState<Element | null>(null);
  const [inView, setInView] = useState(false);
  // The failure that leaving the view (or a retry) has set aside.
  const [cleared, setCleared] = useState(0);
  const failure = useRef(paging.failure);
  useEffect(() => {
    failure.current = paging.failure;
  });

  useEffect(() => {
    if (!marker) {
      setInView(false);
      return;
    }
    const observer = new IntersectionObserver(
      (entries) => {
        const last = entries[entries.length - 1];
        if (!last) return;
        setInView(last.isIntersecting);
        if (!last.isIntersecting) setCleared(failure.current);
      },
      { threshold: 0 },
    );
    observer.observe(marker);
    return () => observer.disconnect();
  }, [marker]);

  const held = paging.failure !== 0 && paging.failure !== cleared;
  const { hasNextPage, isFetchingNextPage, fetchNextPage } = paging;
  useEffect(() => {
    // Not cancelling a fetch in progress: a second ask while one runs shares it.
    if (inView && hasNextPage && !isFetchingNextPage && !held) void fetchNextPage({ cancelRefetch: false });
  }, [inView, hasNextPage, isFetchingNextPage, held, fetchNextPage]);

  const retry = useCallback(() => {
    setCleared(failure.current);
    void fetchNextPage({ cancelRefetch: false });
  }, [fetchNextPage]);

  return { markerRef: setMarker, retry };
}
