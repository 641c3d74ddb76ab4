// Placeholder of the Home view until its own issue builds it.
export function HomeView() {
  return (
    <section data-view="home" className="py-6">
      <h1 className="text-xl font-semibold">Home</h1>
    </section>
  );
}
