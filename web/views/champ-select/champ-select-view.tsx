// Placeholder of the Champ Select view until its own issue builds it.
export function ChampSelectView() {
  return (
    <section data-view="champ-select" className="py-6">
      <h1 className="text-xl font-semibold">Champ Select</h1>
    </section>
  );
}
