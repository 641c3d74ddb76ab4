// Loads the next page of a list while its end marker is in view, one page after another, until
// there is none. A page that failed is not asked for again while the marker stays in view (that
// would ask for it in a loop): only once the marker has left the view and come back, or on retry.
import { useCallback, useEffect, useState } from "react";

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
  const failure = paging.failure;

  // A fresh observer for every failure: it only sees the page as it is with that failure shown, so
  // a leave can only be one after the marker was in view with it. A busy page can report the
  // loading rows pushing the marker away late, or only once the failure has replaced them; neither
  // is the marker leaving.
  useEffect(() => {
    setInView(false);
    if (!marker) return;
    let live = true;
    let seen = false;
    const observer = new IntersectionObserver(
      (entries) => {
        if (!live) return;
        for (const entry of entries) {
          if (entry.isIntersecting) seen = true;
          else if (seen) setCleared(failure);
        }
        const last = entries[entries.length - 1];
        if (last) setInView(last.isIntersecting);
      },
      { threshold: 0 },
    );
    observer.observe(marker);
    return () => {
      live = false;
      observer.disconnect();
    };
  }, [marker, failure]);

  const held = failure !== 0 && failure !== cleared;
  const { hasNextPage, isFetchingNextPage, fetchNextPage } = paging;
  useEffect(() => {
    // Not cancelling a fetch in progress: a second ask while one runs shares it.
    if (inView && hasNextPage && !isFetchingNextPage && !held) void fetchNextPage({ cancelRefetch: false });
  }, [inView, hasNextPage, isFetchingNextPage, held, fetchNextPage]);

  const retry = useCallback(() => {
    setCleared(failure);
    void fetchNextPage({ cancelRefetch: false });
  }, [failure, fetchNextPage]);

  return { markerRef: setMarker, retry };
}
