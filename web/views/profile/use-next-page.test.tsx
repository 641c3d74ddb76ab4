import { act, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useNextPageOnView, type Paging } from "./use-next-page";

// The observer of the end marker, driven by the test: entries are delivered when the test says.
class FakeObserver {
  static current: FakeObserver | undefined;
  constructor(private readonly callback: (entries: { isIntersecting: boolean; time: number }[]) => void) {
    FakeObserver.current = this;
  }
  observe() {}
  disconnect() {}
  deliver(isIntersecting: boolean, time: number) {
    act(() => this.callback([{ isIntersecting, time }]));
  }
}

function List(paging: Paging) {
  const { markerRef } = useNextPageOnView(paging);
  return <div ref={markerRef} />;
}

afterEach(() => {
  vi.unstubAllGlobals();
  FakeObserver.current = undefined;
});

describe("useNextPageOnView", () => {
  it("asks for a failed page again only after the marker left the view once the failure showed", () => {
    vi.stubGlobal("IntersectionObserver", FakeObserver);
    const fetchNextPage = vi.fn();
    const paging = (over: Partial<Paging>): Paging => ({ hasNextPage: true, isFetchingNextPage: false, fetchNextPage, failure: 0, ...over });
    const view = render(<List {...paging({})} />);
    const observer = FakeObserver.current!;

    observer.deliver(true, performance.now());
    expect(fetchNextPage).toHaveBeenCalledTimes(1);
    view.rerender(<List {...paging({ isFetchingNextPage: true })} />);
    // The loading rows pushed the marker away; the page is slow to say so.
    const leftWhileLoading = performance.now();
    view.rerender(<List {...paging({ failure: 1 })} />);
    observer.deliver(false, leftWhileLoading);
    observer.deliver(true, performance.now());
    expect(fetchNextPage).toHaveBeenCalledTimes(1);

    // Away from the end and back, after the failure: one more attempt.
    observer.deliver(false, performance.now() + 1);
    observer.deliver(true, performance.now() + 2);
    expect(fetchNextPage).toHaveBeenCalledTimes(2);
  });
});
