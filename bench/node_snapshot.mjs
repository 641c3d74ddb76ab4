// The snapshot fields a minimal Node.js client derives from a champion-select session document:
// the baseline of the lcu_ws benchmarks.
export function snapshotOf(s) {
  const local = s.localPlayerCellId ?? -1;
  const me = (s.myTeam ?? []).find((c) => c.cellId === local) ?? {};
  const picks = (team) => (team ?? []).filter((c) => c.championId > 0 && c.cellId !== local)
    .map((c) => ({ cellId: c.cellId, championId: c.championId, assignedPosition: c.assignedPosition ?? '' }))
    .sort((a, b) => a.cellId - b.cellId);
  const bans = [...new Set([...(s.bans?.myTeamBans ?? []), ...(s.bans?.theirTeamBans ?? [])])]
    .filter((id) => id > 0).sort((a, b) => a - b);
  return {
    phase: 'ChampSelect', localCellId: local, championId: me.championId ?? 0,
    championPickIntent: me.championPickIntent ?? 0, assignedPosition: me.assignedPosition ?? '',
    spell1Id: me.spell1Id ?? 0, spell2Id: me.spell2Id ?? 0,
    enemyPicks: picks(s.theirTeam), allyPicks: picks(s.myTeam), bannedChampionIds: bans,
  };
}
