// The window's content until the views arrive: the title area the overlay title bar leaves to the page.
export function App() {
  return (
    <main data-slot="app" className="flex h-full flex-col">
      <header data-slot="title-area" className="h-8 shrink-0" />
      <section className="flex flex-1 items-center justify-center">
        <h1 className="text-4xl tracking-widest">PRAVIK</h1>
      </section>
    </main>
  );
}
