// The looked-up player: profile icon, Riot ID fitted to the column, and summoner level.
import { useAsset } from "../../bridge/assets";
import type { SummonerProfile } from "../../bridge/types";
import { Badge } from "../../ui/badge";
import { Card, CardContent } from "../../ui/card";
import { Skeleton } from "../../ui/skeleton";
import { useFitText } from "../../ui/use-fit-text";

const DEFAULT_PROFILE_ICON = 29;

export function ProfileHeader({ summoner }: { summoner: SummonerProfile }) {
  const iconId = typeof summoner.profileIconId === "number" ? summoner.profileIconId : DEFAULT_PROFILE_ICON;
  const icon = useAsset({ type: "ProfileIcon", icon_id: iconId });
  const heading = useFitText<HTMLHeadingElement>([summoner.gameName, summoner.tagLine, icon]);
  if (!icon) return <ProfileHeaderSkeleton />;
  return (
    <Card data-slot="profile-header">
      <CardContent className="flex flex-col items-center gap-3">
        <img src={icon} alt="" className="size-20 rounded-full border-2 border-glass-border" draggable={false} />
        <div className="w-full overflow-hidden text-center">
          <h1 ref={heading} className="inline-block font-semibold whitespace-nowrap">
            {summoner.gameName}
            <span className="text-muted-foreground"> #{summoner.tagLine}</span>
          </h1>
        </div>
        <Badge variant="secondary">{summoner.summonerLevel}</Badge>
      </CardContent>
    </Card>
  );
}

export function ProfileHeaderSkeleton() {
  return (
    <Card data-slot="profile-header-skeleton">
      <CardContent className="flex flex-col items-center gap-3">
        <Skeleton className="size-20 rounded-full" />
        <Skeleton className="h-5 w-40" />
        <Skeleton className="h-5 w-12" />
      </CardContent>
    </Card>
  );
}
