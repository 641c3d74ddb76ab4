// The navigation bar, stuck to the top of the scroll root: transparent while the page is at its
// top, glass once it scrolls.
import { Settings } from "lucide-react";
import { useEffect, useState } from "react";
import { Link } from "react-router";
import { Button } from "../ui/button";
import { cn } from "../ui/cn";
import { NavigationMenu, NavigationMenuItem, NavigationMenuLink, NavigationMenuList, navigationMenuTriggerStyle } from "../ui/navigation-menu";
import { AccountSwitcher } from "./account-switcher";

function useAtTop(): boolean {
  const [atTop, setAtTop] = useState(true);
  useEffect(() => {
    const sentinel = document.querySelector("[data-scroll-sentinel]");
    const root = document.querySelector("[data-scroll-root]");
    if (!sentinel || !root || typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver(([entry]) => setAtTop(entry?.isIntersecting ?? true), { root, threshold: 0 });
    observer.observe(sentinel);
    return () => observer.disconnect();
  }, []);
  return atTop;
}

export function NavBar() {
  const atTop = useAtTop();
  return (
    <nav
      data-slot="nav-bar"
      data-at-top={atTop}
      className={cn(
        "sticky top-0 z-40 h-12 border-b transition-[background-color,border-color,backdrop-filter] duration-200",
        atTop ? "border-transparent bg-transparent" : "border-glass-border bg-glass backdrop-blur-glass",
      )}
    >
      <div className="mx-auto flex h-full max-w-5xl items-center justify-between px-4">
        <div className="flex items-center gap-1">
          <AccountSwitcher />
          <NavigationMenu viewport={false}>
            <NavigationMenuList>
              <NavigationMenuItem>
                <NavigationMenuLink asChild className={navigationMenuTriggerStyle()}>
                  <Link to="/tierlist">Tier List</Link>
                </NavigationMenuLink>
              </NavigationMenuItem>
            </NavigationMenuList>
          </NavigationMenu>
        </div>
        <Button asChild variant="ghost" size="sm" className="mr-8 rounded-full">
          <Link to="/settings" aria-label="Settings">
            <Settings />
            <span className="text-xs">Settings</span>
          </Link>
        </Button>
      </div>
    </nav>
  );
}
