'use strict';
// The time of every tile, as the core works it out for a run, in the one
// shape the chart and the player read. The page never times a tile
// itself; it only reads these.
//
//   {count: the entries, floors 0 to count - 1 (floor 0, the start tile,
//           has no time of its own; floor 1 is reached at 0 s),
//    travel: Float64Array (degrees),
//    before, after: {bpm, ms, reached: Float64Array (reached in seconds)},
//    mark: Uint8Array, the core's marks (MIDSPIN, PAIR, LAST, ...),
//    pair: Uint8Array (1: a tile of a midspin's pair after the midspin
//          pass, its time after unknown and carried on from before),
//    otherTimedTiles: tiles holding events that change time other than
//          speed events (holds, pauses), which no time here accounts for,
//    note: what the core says of those tiles, in the run's language}
// NaN stands for unknown.
const TiletuneTimes = (() => {
  const MIDSPIN = 1, PAIR = 2, LAST = 4;

  // The core's times of a run in the page's shape; null when the run has
  // none (it failed).
  function fromCore(raw) {
    if (!raw || !raw.msBefore) return null;
    const count = raw.msBefore.length;
    const mark = raw.mark || new Uint8Array(count);
    return {
      count,
      travel: raw.travel,
      before: {bpm: raw.bpmBefore, ms: raw.msBefore, reached: raw.timeBefore},
      after: {bpm: raw.bpmAfter, ms: raw.msAfter, reached: raw.timeAfter},
      mark,
      pair: mark.map((m) => (m & PAIR ? 1 : 0)),
      otherTimedTiles: raw.otherTimingTiles || 0,
      note: raw.note || '',
    };
  }

  return {fromCore, MIDSPIN, PAIR, LAST};
})();
