// Scripted walks through the client's states, so a person (make sandbox) or a test can watch every
// view change without a real client: lobby, queue, ready check, a ranked draft with bans and picks,
// game start and end. The program's own calls (hover, spells, rune pages) change the same state.
import { draftSession } from '../data/league.mjs';

const BANS = [238, 157, 122, 25, 89, 11, 134, 51, 1, 12];
const PICKS = { 0: 266, 1: 254, 3: 222, 4: 412, 5: 86, 6: 64, 7: 99, 8: 81, 9: 22 };
const LOCAL_DEFAULT = 103;
const LOCAL_WAIT_STEPS = 5;

function* draft(state) {
  const set = (changes) => state.set(changes);
  const session = () => state.doc.session;
  const changed = () => state.sessionChanged();
  const timer = (phase, ms) => {
    session().timer = { adjustedTimeLeftInPhase: ms, internalNowInEpochMs: Date.now(), isInfinite: false, phase, totalTimeInPhase: ms };
  };

  set({ phase: 'Lobby', queueId: 420 });
  yield;
  set({ phase: 'Matchmaking' });
  yield;
  set({ phase: 'ReadyCheck' });
  yield;

  set({ session: draftSession(), phase: 'ChampSelect', pickable: state.doc.pickable });
  const s = state.doc.session; // the stored copy, changed in place below
  const banned = new Set();
  yield;

  // Bans: all ten open at once, completed two at a time.
  const [bans, ...pickGroups] = s.actions;
  for (const a of bans) a.isInProgress = true;
  timer('BAN_PICK', 30000);
  changed();
  yield;
  for (let i = 0; i < bans.length; i += 2) {
    for (const a of bans.slice(i, i + 2)) {
      Object.assign(a, { championId: BANS[a.actorCellId], completed: true, isInProgress: false });
      banned.add(BANS[a.actorCellId]);
      (a.isAllyAction ? s.bans.myTeamBans : s.bans.theirTeamBans).push(BANS[a.actorCellId]);
    }
    changed();
    yield;
  }
  set({ pickable: state.doc.pickable.filter((id) => !banned.has(id)) });

  // Picks, one group at a time: allies hover first, everyone locks in the next step.
  for (const group of pickGroups) {
    for (const a of group) a.isInProgress = true;
    for (const a of group) {
      const m = [...s.myTeam, ...s.theirTeam].find((x) => x.cellId === a.actorCellId);
      if (a.actorCellId !== s.localPlayerCellId && m.team === 1) {
        a.championId = PICKS[a.actorCellId];
        m.championId = PICKS[a.actorCellId];
      }
    }
    timer('BAN_PICK', 30000);
    changed();
    yield;
    const local = group.find((a) => a.actorCellId === s.localPlayerCellId);
    if (local) {
      // The player's turn: wait a while for a hover (from the program or a test).
      for (let i = 0; i < LOCAL_WAIT_STEPS && !local.completed; i++) yield;
    }
    for (const a of group) {
      if (a.completed) continue;
      const m = [...s.myTeam, ...s.theirTeam].find((x) => x.cellId === a.actorCellId);
      let champ = a.actorCellId === s.localPlayerCellId ? (a.championId || m.championId || LOCAL_DEFAULT) : PICKS[a.actorCellId];
      const taken = new Set([...s.myTeam, ...s.theirTeam].filter((x) => x !== m).map((x) => x.championId));
      if (banned.has(champ) || taken.has(champ)) champ = state.doc.pickable.find((id) => !taken.has(id) && !banned.has(id));
      Object.assign(a, { championId: champ, completed: true, isInProgress: false });
      Object.assign(m, { championId: champ, championPickIntent: 0 });
    }
    changed();
    set({ pickable: state.doc.pickable.filter((id) => ![...s.myTeam, ...s.theirTeam].some((x) => x.championId === id)) });
    yield;
  }

  timer('FINALIZATION', 10000);
  changed();
  yield;
  yield;
  set({ session: null, phase: 'GameStart' });
  yield;
  set({ phase: 'InProgress' });
  for (let i = 0; i < 8; i++) yield;
  set({ phase: 'WaitingForStats' });
  yield;
  set({ phase: 'EndOfGame' });
  yield;
  set({ phase: 'Lobby', pickable: [...new Set([...state.doc.pickable, ...BANS, ...Object.values(PICKS), LOCAL_DEFAULT])].sort((a, b) => a - b) });
  yield;
}

const SCENARIOS = { draft };

export class Scenario {
  constructor(state, say) {
    this.state = state;
    this.say = say;
    this.timer = null;
    this.current = null;
  }

  start(name, { stepMs = 2000, loop = false } = {}) {
    const make = SCENARIOS[name];
    if (!make) throw new Error(`unknown scenario ${name}`);
    this.stop();
    this.current = { name, step: 0, loop, rounds: 0, done: false };
    let it = make(this.state);
    const tick = () => {
      const { done } = it.next();
      this.current.step += 1;
      if (done) {
        this.current.rounds += 1;
        if (!loop) {
          this.current.done = true;
          this.stop(false);
          return;
        }
        it = make(this.state);
      }
      this.timer = setTimeout(tick, stepMs);
    };
    this.say(`scenario ${name} every ${stepMs} ms${loop ? ', looping' : ''}`);
    this.timer = setTimeout(tick, stepMs);
  }

  status() {
    return { ...(this.current ?? {}), phase: this.state.doc.phase, running: this.timer !== null };
  }

  stop(clear = true) {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
    if (clear && this.current) this.current.done = true;
  }
}
