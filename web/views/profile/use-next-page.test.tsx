import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useNextPageOnView, type Paging } from "./use-next-page";

// The observer of the end marker, driven by the test: entries are delivered when the test says,
// also to an observer already disconnected (a report the page had queued).
class FakeObserver {
  static made: FakeObserver[] = [];
  constructor(private readonly callback: (entries: { isIntersecting: boolean }[]) => void) {
    FakeObserver.made.push(this);
  }
  observe() {}
  disconnect() {}
  deliver(...inView: boolean[]) {
    act(() => this.callback(inView.map((isIntersecting) => ({ isIntersecting }))));
  }
}
const latest = () => FakeObserver.made[FakeObserver.made.length - 1]!;

function List(paging: Paging) {
  const { markerRef, retry } = useNextPageOnView(paging);
  return (
    <div ref={markerRef}>
      <button onClick={retry}>Retry</button>
    </div>
  );
}

const fetchNextPage = vi.fn();
const paging = (over: Partial<Paging>): Paging => ({ hasNextPage: true, isFetchingNextPage: false, fetchNextPage, failure: 0, ...over });

beforeEach(() => vi.stubGlobal("IntersectionObserver", FakeObserver));
afterEach(() => {
  vi.unstubAllGlobals();
  fetchNextPage.mockReset();
  FakeObserver.made = [];
});

// The list asked for a page while its end was in view, and the page failed.
function failedOnce() {
  const view = render(<List {...paging({})} />);
  const loading = latest();
  loading.deliver(true);
  expect(fetchNextPage).toHaveBeenCalledTimes(1);
  view.rerender(<List {...paging({ isFetchingNextPage: true })} />);
  view.rerender(<List {...paging({ failure: 1 })} />);
  return { view, loading };
}

describe("useNextPageOnView", () => {
  it.each([
    // The loading rows pushed the marker away; the page says so only once the failure showed.
    { name: "a late leave from the loading rows", reports: (loading: FakeObserver) => loading.deliver(false), back: [true] },
    // The failure pushed the marker away and that is the first report with it shown.
    { name: "the failure's own layout", reports: () => latest().deliver(false), back: [true] },
    { name: "both in one report", reports: () => latest().deliver(false, true), back: [] },
  ])("does not ask for a failed page again after $name", ({ reports, back }) => {
    const { loading } = failedOnce();
    reports(loading);
    if (back.length > 0) latest().deliver(...back);
    expect(fetchNextPage).toHaveBeenCalledTimes(1);
  });

  it("asks for a failed page again once the marker left the view and came back", () => {
    failedOnce();
    latest().deliver(true);
    latest().deliver(false);
    expect(fetchNextPage).toHaveBeenCalledTimes(1);
    latest().deliver(true);
    expect(fetchNextPage).toHaveBeenCalledTimes(2);
  });

  it("counts a leave in the same report as the return that showed the marker", () => {
    failedOnce();
    latest().deliver(true, false, true);
    expect(fetchNextPage).toHaveBeenCalledTimes(2);
  });

  it("asks again on retry, and holds the next failure like the first", () => {
    const { view } = failedOnce();
    latest().deliver(true);
    act(() => view.getByRole("button", { name: "Retry" }).click());
    // The retry and the marker in view both ask; the query runs them as one fetch.
    const asked = fetchNextPage.mock.calls.length;
    expect(asked).toBeGreaterThan(1);
    view.rerender(<List {...paging({ failure: 1, isFetchingNextPage: true })} />);
    view.rerender(<List {...paging({ failure: 2 })} />);
    latest().deliver(true);
    expect(fetchNextPage).toHaveBeenCalledTimes(asked);
  });
});
