// Placeholder of the player profile view until its own issue builds it: the route's parameters,
// which arrive percent-decoded.
import { useParams } from "react-router";

export function ProfileView() {
  const { region = "", gameName = "", tagLine = "" } = useParams();
  return (
    <section data-view="profile" data-region={region} data-game-name={gameName} data-tag-line={tagLine} className="py-6">
      <h1 className="text-xl font-semibold">
        {gameName}
        <span className="text-muted-foreground">#{tagLine}</span>
      </h1>
    </section>
  );
}
