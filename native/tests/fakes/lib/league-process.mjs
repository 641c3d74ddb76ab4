// Entry of the fake League Client process. Started by league-launch.mjs through a link to node
// named LeagueClientUx, so /proc/<pid>/comm names it; its own options come in the environment so
// that the command line carries only what a real client's does.
import { runHost } from './host.mjs';
import { leagueKind } from './league.mjs';

const argv = JSON.parse(process.env.PRAVIK_FAKE_LEAGUE_ARGV ?? '[]');
delete process.env.PRAVIK_FAKE_LEAGUE_ARGV;
runHost(leagueKind, argv).catch((err) => {
  process.stderr.write(`fake league: ${err.stack ?? err}\n`);
  process.exit(err.code === 'EADDRINUSE' ? 3 : 1);
});
