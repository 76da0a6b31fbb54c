'use strict';
// Plays a level's timing: a click on each tile at the time the core gives
// it, before or after the pass, at a tempo of 25, 50 or 100 %, and tells
// the page which tile is being played so the path can show it.
//
// The audio clock is the only clock. A timer only wakes the scheduler,
// which hands Web Audio every click due within the next LOOKAHEAD_S on
// that clock; a click then sounds at its time to the sample whatever the
// page is doing, and a long level is never scheduled at once. The tile
// shown is read from the same clock in each frame, so picture and sound
// stay together. Pausing keeps the place as a tile and a share of it;
// playing on, a new tempo or the other side of the pass start a new origin
// at that place.
const TiletunePlayer = (() => {
  const LOOKAHEAD_S = 0.12;   // clicks handed over this far ahead
  const TICK_MS = 25;         // how often the scheduler wakes
  const START_DELAY_S = 0.06; // from Play to the first click: time to hand it over
  const CLICK_S = 0.03;
  // A tile known on neither side (no BPM anywhere before it) is passed in
  // this time, so the marker moves on; it is marked as unknown.
  const UNKNOWN_MS = 500;
  const TEMPI = [25, 50, 100];

  // The last index i in from..to with at[i] <= t, or from.
  function lastReached(at, from, to, t) {
    let low = from, high = to, found = from;
    while (low <= high) {
      const middle = (low + high) >> 1;
      if (at[middle] <= t) {
        found = middle;
        low = middle + 1;
      } else {
        high = middle - 1;
      }
    }
    return found;
  }

  class Player {
    // `events`: onFloor(floor or -1, unknown), onState(state) with state
    // 'stopped', 'playing' or 'paused'.
    constructor(events) {
      this.events = events;
      this.context = null;
      this.times = null;
      this.accents = new Set();
      this.side = 'after';
      this.tempo = 100;
      this.state = 'stopped';
      this.range = {from: 0, to: 0};
      this.place = {floor: 0, into: 0, fresh: true};
      this.sources = [];
      this.timer = 0;
      this.frame = 0;
      this.shown = -1;
      this.axes = {};
    }

    // The core's times (TiletuneTimes shape) and the floors to accent: the
    // first tile of each circle. Stops what plays.
    setTimes(times, accents) {
      this.stop();
      this.times = times;
      this.accents = new Set(accents || []);
      this.axes = {};
    }

    // How long each tile lasts on one side of the pass, and when each is
    // reached, in ms from floor 1: the steps between the core's times
    // reached, so every click falls where the core puts its tile. A tile
    // whose time is unknown there is passed at its time before the pass
    // (a midspin's pair after the midspin pass, a tile of unknown BPM), and
    // marked.
    axis(side) {
      if (this.axes[side]) return this.axes[side];
      const {count, before, mark} = this.times;
      const own = this.times[side];
      const known = (v) => v === v;
      const step = (times, f) => (f + 1 < count && known(times.reached[f]) && known(times.reached[f + 1])
        ? (times.reached[f + 1] - times.reached[f]) * 1000 : NaN);
      const ms = new Float64Array(count), at = new Float64Array(count), unknown = new Uint8Array(count);
      let sum = 0;
      for (let f = 0; f < count; ++f) {
        at[f] = sum;
        // The start tile has no time of its own: floor 1 is reached at 0.
        if (f === 0) continue;
        let d = step(own, f);
        const last = (mark[f] & TiletuneTimes.LAST) !== 0;
        const marked = !last && (!known(own.ms[f]) || (mark[f] & TiletuneTimes.PAIR) !== 0);
        if (!known(d)) d = step(before, f);
        if (!known(d)) d = known(before.ms[f]) ? before.ms[f] : last ? 0 : UNKNOWN_MS;
        ms[f] = d;
        unknown[f] = marked ? 1 : 0;
        sum += d;
      }
      return (this.axes[side] = {ms, at, unknown});
    }

    get ready() { return this.times !== null && this.times.count > 0; }

    // Plays floors from..to (the last one's click ends it), from `from`.
    play(from, to) {
      if (!this.ready) return;
      this.stop();
      const last = this.times.count - 1;
      from = Math.max(0, Math.min(from, last));
      this.range = {from, to: Math.max(from, Math.min(to ?? last, last))};
      this.place = {floor: from, into: 0, fresh: true};
      this.start();
    }

    toggle() {
      if (this.state === 'playing') this.pause();
      else if (this.state === 'paused') this.start();
      else this.play(this.range.from, this.range.to);
    }

    pause() {
      if (this.state !== 'playing') return;
      this.place = this.placeNow();
      this.silence();
      this.setState('paused');
    }

    stop() {
      this.silence();
      this.place = {floor: this.range.from, into: 0, fresh: true};
      if (this.state !== 'stopped') this.setState('stopped');
      this.show(-1);
    }

    setSide(side) {
      if (side === this.side) return;
      this.moveOrigin(() => { this.side = side; }, true);
    }

    setTempo(percent) {
      if (!TEMPI.includes(percent) || percent === this.tempo) return;
      this.moveOrigin(() => { this.tempo = percent; }, false);
    }

    // A change of side or tempo while playing: the same place, a new origin.
    // On the other side a tile may take another time: the share of it
    // already played is kept.
    moveOrigin(change, sideChanges) {
      const playing = this.state === 'playing';
      if (playing) {
        this.place = this.placeNow();
        this.silence();
      }
      const from = this.ready ? this.axis(this.side).ms[this.place.floor] : 0;
      change();
      if (sideChanges && this.ready && from > 0) {
        this.place.into = this.place.into / from * this.axis(this.side).ms[this.place.floor];
      }
      if (playing) this.start();
      else this.show(this.state === 'paused' ? this.place.floor : -1);
    }

    // The audio context, made (or woken) in the gesture that plays.
    audio() {
      if (!this.context) {
        const Context = window.AudioContext || window.webkitAudioContext;
        this.context = new Context({latencyHint: 'interactive'});
        this.clicks = {plain: this.clickBuffer(1000, 0.5), accent: this.clickBuffer(1760, 0.9)};
      }
      if (this.context.state === 'suspended') this.context.resume();
      return this.context;
    }

    clickBuffer(frequency, gain) {
      const rate = this.context.sampleRate;
      const buffer = this.context.createBuffer(1, Math.ceil(CLICK_S * rate), rate);
      const data = buffer.getChannelData(0);
      for (let i = 0; i < data.length; ++i) {
        const t = i / rate;
        data[i] = gain * Math.sin(2 * Math.PI * frequency * t) * Math.exp(-t / 0.006);
      }
      return buffer;
    }

    start() {
      const context = this.audio();
      const {at} = this.axis(this.side);
      const {floor, into, fresh} = this.place;
      this.base = at[floor] + into;
      this.origin = context.currentTime + START_DELAY_S;
      this.next = fresh || into <= 0 ? floor : floor + 1;
      this.clickedAt = this.next === floor ? -Infinity : at[floor];
      this.place.fresh = false;
      this.setState('playing');
      this.tick();
      this.timer = setInterval(() => this.tick(), TICK_MS);
      const frame = () => {
        if (this.state !== 'playing') return;
        this.show(this.placeNow().floor);
        this.frame = requestAnimationFrame(frame);
      };
      this.frame = requestAnimationFrame(frame);
    }

    // The clock time of floor f's click, in the context's seconds.
    clockOf(f) {
      return this.origin + (this.axis(this.side).at[f] - this.base) / 1000 / (this.tempo / 100);
    }

    tick() {
      if (this.state !== 'playing') return;
      const now = this.context.currentTime;
      const {at} = this.axis(this.side);
      const {to} = this.range;
      while (this.next <= to && this.clockOf(this.next) < now + LOOKAHEAD_S) {
        const f = this.next++;
        // A midspin tile takes no time: one click for it and the tile it
        // shares its time with.
        if (at[f] === this.clickedAt) continue;
        this.clickedAt = at[f];
        // A click handed over late (the page was busy past the lookahead)
        // still sounds at once: Web Audio starts a past time now.
        this.click(f, this.clockOf(f));
      }
      this.sources = this.sources.filter((s) => s.when > now - 1);
      if (this.next > to && now > this.clockOf(to) + CLICK_S) {
        this.show(to);
        this.silence();
        this.place = {floor: this.range.from, into: 0, fresh: true};
        this.setState('stopped');
        this.show(-1);
      }
    }

    click(floor, when) {
      const source = this.context.createBufferSource();
      const accent = this.accents.has(floor);
      source.buffer = accent ? this.clicks.accent : this.clicks.plain;
      source.connect(this.context.destination);
      // Named on the node, so a test (or a curious maker) can tell which
      // tile a click belongs to.
      source.tiletuneFloor = floor;
      source.tiletuneAccent = accent;
      source.start(when);
      this.sources.push({source, when});
    }

    // Every click handed over and not yet heard, taken back.
    silence() {
      clearInterval(this.timer);
      cancelAnimationFrame(this.frame);
      this.timer = 0;
      const now = this.context ? this.context.currentTime : 0;
      for (const {source, when} of this.sources) {
        if (when >= now) {
          try { source.stop(); } catch { /* never started */ }
        }
      }
      this.sources = [];
    }

    // Where the level stands now on the audio clock, the output's latency
    // taken off so the tile shown is the one being heard.
    placeNow() {
      const {at, ms} = this.axis(this.side);
      const latency = this.context.outputLatency || this.context.baseLatency || 0;
      const elapsed = Math.max(0, this.context.currentTime - latency - this.origin);
      const t = this.base + elapsed * 1000 * (this.tempo / 100);
      const {from, to} = this.range;
      const floor = lastReached(at, from, to, t);
      return {floor, into: Math.min(Math.max(0, t - at[floor]), ms[floor]), fresh: false};
    }

    show(floor) {
      if (floor === this.shown) return;
      this.shown = floor;
      const unknown = floor >= 0 && this.ready ? this.axis(this.side).unknown[floor] === 1 : false;
      this.events.onFloor?.(floor, unknown);
    }

    setState(state) {
      this.state = state;
      this.events.onState?.(state);
    }
  }

  return {Player, TEMPI, LOOKAHEAD_S};
})();
