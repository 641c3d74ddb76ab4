// Placeholder of the Tier List view until its own issue builds it.
export function TierListView() {
  return (
    <section data-view="tierlist" className="py-6">
      <h1 className="text-xl font-semibold">Tier List</h1>
    </section>
  );
}
