// The brand over the page at start: at least SPLASH_MIN_MS, fading from the first frame after
// that, at the latest from SPLASH_MAX_MS. It never blocks input.
import { useEffect, useState } from "react";
import { CrestLogo, Wordmark } from "../ui/brand";
import { cn } from "../ui/cn";

export const SPLASH_MIN_MS = 1_200;
export const SPLASH_MAX_MS = 3_000;
export const SPLASH_FADE_MS = 220;

type Stage = "in" | "out" | "gone";

export function SplashScreen({ ready }: { ready: boolean }) {
  const [stage, setStage] = useState<Stage>("in");
  const [minimumElapsed, setMinimumElapsed] = useState(false);

  useEffect(() => {
    const minimum = setTimeout(() => setMinimumElapsed(true), SPLASH_MIN_MS);
    const maximum = setTimeout(() => setStage((current) => (current === "in" ? "out" : current)), SPLASH_MAX_MS);
    return () => {
      clearTimeout(minimum);
      clearTimeout(maximum);
    };
  }, []);

  useEffect(() => {
    if (ready && minimumElapsed && stage === "in") setStage("out");
  }, [ready, minimumElapsed, stage]);

  useEffect(() => {
    if (stage !== "out") return;
    const fade = setTimeout(() => setStage("gone"), SPLASH_FADE_MS);
    return () => clearTimeout(fade);
  }, [stage]);

  if (stage === "gone") return null;
  return (
    <div
      aria-hidden="true"
      data-splash-root=""
      data-stage={stage}
      className={cn(
        "pointer-events-none fixed inset-0 z-200 flex flex-col items-center justify-center gap-7 bg-background bg-fixed transition-opacity duration-220 ease-out",
        "bg-[radial-gradient(ellipse_80%_60%_at_15%_20%,var(--bg-aurora-1),transparent),radial-gradient(ellipse_60%_50%_at_85%_80%,var(--bg-aurora-2),transparent),radial-gradient(ellipse_50%_40%_at_50%_50%,var(--bg-aurora-3),transparent)]",
        stage === "in" ? "opacity-100" : "opacity-0",
      )}
    >
      <div data-splash-crest="">
        <CrestLogo size={120} segmented />
      </div>
      <div data-splash-wordmark="">
        <Wordmark size="lg" />
      </div>
    </div>
  );
}
