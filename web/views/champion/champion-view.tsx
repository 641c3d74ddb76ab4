// Placeholder of the champion build view until its own issue builds it.
import { useParams } from "react-router";

export function ChampionView() {
  const { slug = "" } = useParams();
  return (
    <section data-view="champion" data-slug={slug} className="py-6">
      <h1 className="text-xl font-semibold">{slug}</h1>
    </section>
  );
}
