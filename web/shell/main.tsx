// The start of the page: the style sheet, the providers and the root, rendered into the body.
import { createRoot } from "react-dom/client";
import "../ui/theme.css";
import { AppRoot } from "./app-root";
import { Providers } from "./providers";

createRoot(document.body).render(
  <Providers>
    <AppRoot />
  </Providers>,
);
