'use strict';
// The chart by floor for the floors in view, of BPM or of each tile's time
// in ms: step lines, each value holding from its floor until the next
// one's. The page hands it the series (the level's own values in grey,
// those after the pass in colour by circle), the circles as bands and the
// floors to mark, and the floor being played. It opens on the
// circles and the floors after them whose speed they changed, zooms and
// pans as the path does (Ctrl and the wheel, drag, two fingers, keys), and
// tells the page the floor under the pointer and a clicked one.
//
// Each frame walks the series once over the floors in view, a pixel column
// at a time, keeping each column's lowest and highest BPM: a million
// values draw as quickly as ten, and a stretch of ten floors as clearly as
// a whole level.
const TiletuneChart = (() => {
  const MARGIN = {left: 58, right: 12, top: 14, bottom: 34};

  // A round step for about `count` gridlines over `span`.
  function niceStep(span, count) {
    const raw = span / Math.max(1, count);
    const power = 10 ** Math.floor(Math.log10(raw));
    return [1, 2, 5, 10].map((m) => m * power).find((s) => s >= raw);
  }

  // The last index whose floor is at most `floor`, or -1.
  function lastAtOrBefore(floors, floor) {
    let low = 0, high = floors.length - 1, found = -1;
    while (low <= high) {
      const middle = (low + high) >> 1;
      if (floors[middle] <= floor) {
        found = middle;
        low = middle + 1;
      } else {
        high = middle - 1;
      }
    }
    return found;
  }

  class Chart {
    // `events`: onHover(floor or -1, clientX, clientY), onPick(floor),
    // onWheelHint().
    constructor(canvas, events) {
      this.canvas = canvas;
      this.events = events;
      this.data = null;
      this.view = {from: 0, to: 1};
      this.played = -1;
      this.pending = false;
      this.listen();
      new ResizeObserver(() => this.redraw()).observe(canvas);
      // Drawn only while on screen: a result on a large level is ready to
      // download at once, and its chart is drawn when it is looked at.
      this.onScreen = false;
      this.stale = false;
      new IntersectionObserver(([entry]) => {
        this.onScreen = entry.isIntersecting;
        if (this.onScreen && this.stale) this.redraw();
      }).observe(canvas);
    }

    // `data`: {lastFloor, unit ('BPM' or 'ms', the axis's name), digits
    // (the axis's decimals), series: [{floors: Int32Array, values:
    // Float64Array, colour, width, from?, to?}] (drawn in order, each only
    // on its floors from..to; a value holds until the next floor listed),
    // circles: [{from, to, colour}], marks: [floor], stretches: [{from,
    // to}] (floors that run at another speed after the pass), words}.
    setData(data) {
      this.data = data;
      this.showCircles();
    }

    // The circles with a little of the level on each side, and the floors
    // after them whose speed they changed, so a maker sees the effect at
    // once; a stretch too long to show beside the circles is cut, and the
    // chart says at its edge how far it goes on.
    showCircles() {
      if (!this.data) return;
      const circles = this.data.circles.filter((c) => c.to >= c.from);
      if (!circles.length) return this.showWhole();
      const from = Math.min(...circles.map((c) => c.from));
      let to = Math.max(...circles.map((c) => c.to));
      // On a narrow screen less of what follows, so the circle stays wide
      // enough to read.
      const longest = from + Math.max(Math.min(200, Math.round(this.plotWidth() / 5)), 3 * (to - from + 1));
      for (const stretch of this.data.stretches || []) {
        if (stretch.from <= to + 1) to = Math.max(to, Math.min(stretch.to, longest));
      }
      const margin = Math.max(3, Math.round((to - from + 1) * 0.15));
      this.setView(from - margin, to + margin);
    }

    showWhole() {
      if (!this.data) return;
      this.setView(0, this.data.lastFloor);
    }

    setView(from, to) {
      const last = this.data.lastFloor;
      const span = Math.min(last + 1, Math.max(8, to - from));
      from = Math.max(0, Math.min(from, last - span));
      this.view = {from, to: Math.min(last, from + span)};
      this.redraw();
    }

    // The floor being played (-1: none), a line across the chart.
    setPlayed(floor) {
      if (floor === this.played) return;
      this.played = floor;
      if (this.data) this.redraw();
    }

    floorsInView() {
      return {from: Math.ceil(this.view.from), to: Math.floor(this.view.to)};
    }

    plotWidth() {
      return Math.max(1, Math.floor((this.canvas.clientWidth || 600) - MARGIN.left - MARGIN.right));
    }

    floorAtX(x) {
      const {from, to} = this.view;
      return from + (x - MARGIN.left) / this.plotWidth() * (to - from + 1);
    }

    xOfFloor(floor) {
      const {from, to} = this.view;
      return MARGIN.left + (floor - from) / (to - from + 1) * this.plotWidth();
    }

    zoomBy(factor, x) {
      if (!this.data) return;
      const at = x === undefined ? (this.view.from + this.view.to) / 2 : this.floorAtX(x);
      const from = at - (at - this.view.from) / factor, to = at + (this.view.to - at) / factor;
      this.setView(from, to);
    }

    panBy(dx) {
      if (!this.data) return;
      const shift = dx / this.plotWidth() * (this.view.to - this.view.from + 1);
      this.setView(this.view.from - shift, this.view.to - shift);
    }

    // Draws in a coming frame. The walks over the values (long on a large
    // level, before the code is warm) are spread over frames, a series or
    // more a frame, and a long last one leaves the painting to the frame
    // after, so no frame holds the page long.
    redraw() {
      if (!this.onScreen) {
        this.stale = true;
        return;
      }
      this.stale = false;
      if (this.pending) return;
      this.pending = true;
      const frame = () => {
        const started = performance.now();
        if (!this.prepare(started + 20)) {
          requestAnimationFrame(frame);
          return;
        }
        const paint = () => {
          this.pending = false;
          this.draw();
        };
        if (performance.now() - started > 30) requestAnimationFrame(paint);
        else paint();
      };
      requestAnimationFrame(frame);
    }

    // Each series' columns for the view as it stands, kept until it moves;
    // null when `deadline` (a performance.now() time) came first, with the
    // series walked so far kept for the next call.
    prepare(deadline = Infinity) {
      if (!this.data) return null;
      const plotWidth = this.plotWidth();
      const key = `${this.view.from} ${this.view.to} ${plotWidth}`;
      if (this.prepared && this.prepared.data === this.data && this.prepared.key === key) return this.prepared;
      if (!this.preparing || this.preparing.data !== this.data || this.preparing.key !== key) {
        this.preparing = {data: this.data, key, walked: new Map(), drawn: []};
      }
      const {series} = this.data, {walked, drawn} = this.preparing;
      while (drawn.length < series.length) {
        const s = series[drawn.length];
        drawn.push({series: s, ...this.columns(s, plotWidth, walked)});
        if (drawn.length < series.length && performance.now() > deadline) return null;
      }
      this.prepared = {data: this.data, key, drawn};
      this.preparing = null;
      return this.prepared;
    }

    // Each series' lowest and highest value in each pixel column; NaN
    // where the series has no value there. Series of the same values over
    // the whole path share one walk.
    // A series on some floors only (a circle's) walks those alone, so a
    // column at its edge shows none of its neighbours' values.
    columns(series, plotWidth, walked) {
      if (series.from !== undefined || series.to !== undefined) {
        return this.walk(series.floors, series.values, plotWidth, series.from ?? 0, series.to ?? this.data.lastFloor);
      }
      const whole = walked.get(series.values) || this.walk(series.floors, series.values, plotWidth);
      walked.set(series.values, whole);
      return whole;
    }

    // A value holds from its floor to the next one's; NaN (unknown) draws
    // nothing, and a column counts only the values it knows.
    walk(floors, values, plotWidth, first = 0, last = this.data.lastFloor) {
      const low = new Float64Array(plotWidth).fill(NaN), high = new Float64Array(plotWidth).fill(NaN);
      const perColumn = (this.view.to - this.view.from + 1) / plotWidth;
      let i = -1;
      for (let c = 0; c < plotWidth; ++c) {
        const a = this.view.from + c * perColumn, b = a + perColumn;
        const start = Math.max(Math.floor(a), first), end = Math.min(Math.ceil(b) - 1, last);
        if (end < start) continue;
        if (i < 0 || floors[i] > start) i = lastAtOrBefore(floors, start);
        else while (i + 1 < floors.length && floors[i + 1] <= start) ++i;
        let lowest = Infinity, highest = -Infinity;
        if (i >= 0 && values[i] === values[i]) lowest = highest = values[i];
        while (i + 1 < floors.length && floors[i + 1] <= end) {
          ++i;
          if (values[i] < lowest) lowest = values[i];
          if (values[i] > highest) highest = values[i];
        }
        if (highest >= lowest) {
          low[c] = lowest;
          high[c] = highest;
        }
      }
      return {low, high};
    }

    draw() {
      const canvas = this.canvas;
      const ratio = window.devicePixelRatio || 1;
      const width = canvas.clientWidth || 600, height = canvas.clientHeight || 260;
      canvas.width = Math.round(width * ratio);
      canvas.height = Math.round(height * ratio);
      const context = canvas.getContext('2d');
      context.setTransform(ratio, 0, 0, ratio, 0, 0);
      context.clearRect(0, 0, width, height);
      if (!this.data) return;
      const {words} = this.data;
      context.font = `11px ${getComputedStyle(canvas).fontFamily}`;
      const {left, top, bottom} = MARGIN;
      const plotWidth = this.plotWidth(), plotHeight = height - top - bottom;
      const {drawn} = this.prepare();
      let highest = 0;
      for (const {high} of drawn) for (const v of high) if (v > highest) highest = v;
      const yStep = niceStep(highest || 1, Math.max(2, Math.floor(plotHeight / 45)));
      const topValue = Math.max(yStep, Math.ceil((highest || 1) * 1.05 / yStep) * yStep);
      const yOf = (value) => top + plotHeight - plotHeight * value / topValue;

      // The circles as bands behind everything.
      for (const circle of this.data.circles) {
        if (!(circle.to >= circle.from)) continue;
        const x0 = Math.max(left, this.xOfFloor(circle.from)), x1 = Math.min(left + plotWidth, this.xOfFloor(circle.to + 1));
        if (x1 <= x0) continue;
        context.fillStyle = circle.colour;
        context.globalAlpha = 0.1;
        context.fillRect(x0, top, x1 - x0, plotHeight);
        context.globalAlpha = 1;
      }

      // Gridlines and axes.
      context.strokeStyle = '#e3e6ea';
      context.fillStyle = '#4a5560';
      context.lineWidth = 1;
      context.textAlign = 'right';
      context.textBaseline = 'middle';
      for (let value = 0; value <= topValue + 1e-9; value += yStep) {
        const y = Math.round(yOf(value)) + 0.5;
        context.beginPath();
        context.moveTo(left, y);
        context.lineTo(left + plotWidth, y);
        context.stroke();
        context.fillText(formatNumber(value, words.locale, 3), left - 6, y);
      }
      const {from, to} = this.view;
      const xStep = Math.max(1, niceStep(to - from + 1, Math.max(2, Math.floor(plotWidth / 80))));
      context.textAlign = 'center';
      context.textBaseline = 'top';
      for (let f = Math.ceil(from / xStep) * xStep; f <= to; f += xStep) {
        const x = Math.round(this.xOfFloor(f)) + 0.5;
        context.beginPath();
        context.moveTo(x, top);
        context.lineTo(x, top + plotHeight);
        context.stroke();
        // Centred under its line, but never past the canvas's edge: the
        // last floor of a level stands at the right edge, and a number cut
        // there reads as another floor (40000 as 4000).
        const label = String(f);
        const half = context.measureText(label).width / 2;
        context.fillText(label, Math.min(Math.max(x, half), width - half), top + plotHeight + 4);
      }
      context.strokeStyle = '#8a949e';
      context.strokeRect(left + 0.5, top + 0.5, plotWidth, plotHeight);
      context.fillStyle = '#1d2733';
      context.fillText(words.floor, left + plotWidth / 2, height - 14);
      context.save();
      context.translate(12, top + plotHeight / 2);
      context.rotate(-Math.PI / 2);
      context.textBaseline = 'middle';
      context.fillText(this.data.unit || 'BPM', 0, 0);
      context.restore();

      if (!drawn.some(({high}) => high.some((v) => v === v))) {
        context.fillStyle = '#4a5560';
        context.textBaseline = 'middle';
        context.fillText(words.chartNone, left + plotWidth / 2, top + plotHeight / 2);
      }

      // Each series as its upper and lower edge over the columns, a band
      // between them where a column holds several BPMs: a few paths, not a
      // rectangle a column, however many floors a column stands for.
      for (const {series, low, high} of drawn) {
        const thick = series.width || 2;
        const runs = [];
        let run = null;
        for (let c = 0; c < plotWidth; ++c) {
          if (!(high[c] >= low[c])) {
            run = null;
            continue;
          }
          if (!run) runs.push(run = []);
          run.push(c);
        }
        const edge = (path, run, values) => {
          run.forEach((c, k) => {
            const x = left + c + 0.5, y = yOf(values[c]);
            if (k === 0) path.moveTo(x, y);
            else path.lineTo(x, y);
          });
        };
        const band = new Path2D(), edges = new Path2D();
        for (const run of runs) {
          edge(band, run, high);
          for (let k = run.length - 1; k >= 0; --k) band.lineTo(left + run[k] + 0.5, yOf(low[run[k]]));
          band.closePath();
          edge(edges, run, high);
          edge(edges, run, low);
        }
        context.fillStyle = series.colour;
        context.strokeStyle = series.colour;
        context.globalAlpha = 0.3;
        context.fill(band);
        context.globalAlpha = 1;
        context.lineWidth = thick;
        context.lineJoin = 'miter';
        context.stroke(edges);
      }

      // The floors where the level after a circle runs at another speed.
      context.strokeStyle = '#b3261e';
      context.fillStyle = '#b3261e';
      for (const floor of this.data.marks) {
        const x = Math.round(this.xOfFloor(floor)) + 0.5;
        if (x < left || x > left + plotWidth) continue;
        context.setLineDash([4, 3]);
        context.lineWidth = 1.5;
        context.beginPath();
        context.moveTo(x, top);
        context.lineTo(x, top + plotHeight);
        context.stroke();
        context.setLineDash([]);
        context.beginPath();
        context.moveTo(x - 6, top);
        context.lineTo(x + 6, top);
        context.lineTo(x, top + 9);
        context.fill();
      }

      // A stretch at another speed that goes on beyond the view: how far.
      const beyond = Math.max(0, ...(this.data.stretches || []).map((st) => st.to - Math.max(Math.floor(to), st.from - 1)));
      if (beyond > 0 && words.chartBeyond) {
        const text = words.chartBeyond(beyond);
        context.font = `12px ${getComputedStyle(canvas).fontFamily}`;
        const w = context.measureText(text).width + 12;
        const x = Math.max(left + 2, left + plotWidth - w - 4), y = top + 14;
        context.fillStyle = 'rgba(255,255,255,0.92)';
        context.fillRect(x, y, w, 20);
        context.strokeStyle = '#b3261e';
        context.lineWidth = 1;
        context.strokeRect(x + 0.5, y + 0.5, w - 1, 19);
        context.fillStyle = '#b3261e';
        context.textAlign = 'left';
        context.textBaseline = 'middle';
        context.fillText(text, x + 6, y + 10);
      }

      // The tile being played, and the one under the pointer.
      for (const [floor, colour, width] of [[this.played, '#e8710a', 2], [this.hover, '#1d2733', 1]]) {
        if (floor < from || floor > to) continue;
        const x = Math.round(this.xOfFloor(floor + 0.5)) + 0.5;
        context.strokeStyle = colour;
        context.lineWidth = width;
        context.beginPath();
        context.moveTo(x, top);
        context.lineTo(x, top + plotHeight);
        context.stroke();
      }
    }

    listen() {
      const canvas = this.canvas;
      const floorOf = (x) => {
        const f = Math.floor(this.floorAtX(x));
        return this.data && f >= 0 && f <= this.data.lastFloor && x >= MARGIN.left ? f : -1;
      };
      TiletuneGestures.listen(canvas, {
        drag: (at, last) => this.panBy(at.x - last.x),
        tap: (at) => {
          const floor = floorOf(at.x);
          if (floor >= 0) this.events.onPick?.(floor);
        },
        pinch: (mid, dx, dy, factor) => {
          this.panBy(dx);
          this.zoomBy(factor, mid.x);
        },
        zoom: (factor, at) => this.zoomBy(factor, at.x),
        hover: (at, event) => {
          const floor = floorOf(at.x);
          if (floor !== this.hover) {
            this.hover = floor;
            this.redraw();
          }
          this.events.onHover?.(floor, event.clientX, event.clientY);
        },
        leave: () => {
          this.hover = -1;
          this.redraw();
          this.events.onHover?.(-1, 0, 0);
        },
        wheelHint: () => this.events.onWheelHint?.(),
      });
      canvas.addEventListener('keydown', (event) => {
        const step = (this.view.to - this.view.from + 1) / 10;
        if (event.key === 'ArrowLeft') this.setView(this.view.from - step, this.view.to - step);
        else if (event.key === 'ArrowRight') this.setView(this.view.from + step, this.view.to + step);
        else if (event.key === '+' || event.key === '=') this.zoomBy(1.5);
        else if (event.key === '-') this.zoomBy(1 / 1.5);
        else if (event.key === '0') this.showWhole();
        else return;
        event.preventDefault();
      });
    }
  }

  // A number as a person writes it: no trailing zeros, no more decimals
  // than `digits` (six, as many as the file's BPMs have), and no thousands
  // separators anywhere on the page (90, 128.5, 12000): floors are typed
  // and copied into commands without them, and the console writes none.
  function formatNumber(value, locale, digits = 6) {
    return Number(value).toLocaleString(locale || 'en', {maximumFractionDigits: digits, useGrouping: false});
  }

  return {Chart, formatNumber, lastAtOrBefore};
})();
