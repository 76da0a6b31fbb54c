'use strict';
// The path drawn on a canvas: every tile where the path lays it, midspin
// tiles marked, the circles in their colours over it with their ends as
// handles, floor numbers at intervals and under the pointer. It zooms and
// pans (wheel, buttons, keys, one finger or two), goes to a floor, and a
// click or a drag over tiles picks floors; a drag from a circle's end
// moves that end.
//
// The level of detail follows the zoom: while few enough tiles are in view
// they are drawn as a line with tiles and numbers; beyond that every tile
// is one pixel of an image, which takes one pass over the tiles however
// many there are, so a million tiles still move smoothly.
const TiletunePathView = (() => {
  const MOST_DRAWN = 40000;      // tiles in view drawn one by one, at most
  const TILE_DRAWN_FROM = 7;     // pixels a tile apart, to draw it as a tile
  const NUMBERS_APART = 56;      // pixels between floor numbers along the path
  const HIT_PIXELS = 10;
  const READABLE_SCALE = 22;     // pixels a tile apart when going to a floor

  class PathView {
    // `canvas` is the view; `events` has onPick(floor), onRange(from, to),
    // onHover(floors, x, y) (floors empty when over none), onChoose(floors,
    // x, y) (a click on tiles lying on one another), onMoveEnd(circle,
    // 'from' or 'to', floor) and onFocus(floor), each optional.
    constructor(canvas, events) {
      this.canvas = canvas;
      this.events = events;
      this.layout = null;
      this.circles = [];      // [{from, to, colour}], in the table's order
      this.lit = -1;          // a floor shown from elsewhere (a row, a chart point)
      this.focus = -1;        // the floor last gone to or picked: zooms centre on it
      this.pointers = new Map();
      this.scale = 1;         // pixels per tile length
      this.centre = {x: 0, y: 0};
      this.hover = -1;
      this.pending = false;
      this.gesture = null;
      this.moved = false;     // zoomed or panned since the last fit
      this.laidOut = null;    // {width, height} until the next resize
      this.listen();
      new ResizeObserver(() => this.resize()).observe(canvas);
    }

    setLayout(layout) {
      this.layout = layout;
      this.hover = -1;
      if (layout) {
        this.bounds = layout.bounds;
        this.fit();
      }
      this.redraw();
    }

    setCircles(circles) {
      // The page hands the circles over whenever anything may have changed
      // them; a path of hundreds of thousands of tiles is drawn again only
      // when they did.
      const same = this.circles && this.circles.length === circles.length &&
                   circles.every((c, i) => c.from === this.circles[i].from && c.to === this.circles[i].to &&
                                           c.colour === this.circles[i].colour);
      this.circles = circles;
      if (!same) this.redraw();
    }

    get floors() { return this.layout ? this.layout.x.length : 0; }

    fit() {
      if (!this.layout) return;
      const {minX, maxX, minY, maxY} = this.bounds;
      const {width, height} = this.size();
      this.moved = false;
      this.centre = {x: (minX + maxX) / 2, y: (minY + maxY) / 2};
      this.scale = Math.min(60, Math.max(1e-4, Math.min((width - 40) / Math.max(1, maxX - minX),
                                                         (height - 40) / Math.max(1, maxY - minY))));
      this.redraw();
    }

    // About `at`, or else the focused tile while it is in view, or else the
    // view's centre: the buttons and keys never push the tile being worked
    // on out of view.
    zoomBy(factor, at) {
      const {width, height} = this.size();
      let point = at;
      if (!point && this.focus >= 0 && this.focus < this.floors) {
        const p = this.toScreen(this.layout.x[this.focus], this.layout.y[this.focus]);
        if (p.x >= 0 && p.x <= width && p.y >= 0 && p.y <= height) point = p;
      }
      point = point || {x: width / 2, y: height / 2};
      this.moved = true;
      const before = this.toWorld(point.x, point.y);
      this.scale = Math.min(200, Math.max(1e-4, this.scale * factor));
      const after = this.toWorld(point.x, point.y);
      this.centre.x += before.x - after.x;
      this.centre.y += before.y - after.y;
      this.redraw();
    }

    panBy(dx, dy) {
      this.moved = true;
      this.centre.x -= dx / this.scale;
      this.centre.y += dy / this.scale;
      this.redraw();
    }

    // Brings the floor's tile to the middle of the view, close enough to
    // tell it from its neighbours, and keeps it as the focus.
    goTo(floor) {
      if (!this.layout || floor < 0 || floor >= this.floors) return false;
      this.moved = true;
      this.focus = floor;
      this.centre = {x: this.layout.x[floor], y: this.layout.y[floor]};
      if (this.scale < READABLE_SCALE) this.scale = READABLE_SCALE;
      this.redraw();
      return true;
    }

    // Rings a floor picked out elsewhere (-1: none).
    light(floor) {
      if (floor === this.lit) return;
      this.lit = floor;
      this.redraw();
    }

    // The tile's centre in viewport pixels, as the view stands now.
    tilePoint(floor) {
      if (!this.layout || floor < 0 || floor >= this.floors) return null;
      const rect = this.canvas.getBoundingClientRect();
      const p = this.toScreen(this.layout.x[floor], this.layout.y[floor]);
      return {x: rect.left + p.x, y: rect.top + p.y};
    }

    // The canvas's size in CSS pixels, as last laid out: read once a resize,
    // not once a tile.
    size() {
      if (!this.laidOut) this.laidOut = {width: this.canvas.clientWidth || 1, height: this.canvas.clientHeight || 1};
      return this.laidOut;
    }

    toScreen(x, y) {
      const {width, height} = this.size();
      return {x: width / 2 + (x - this.centre.x) * this.scale, y: height / 2 - (y - this.centre.y) * this.scale};
    }

    toWorld(sx, sy) {
      const {width, height} = this.size();
      return {x: this.centre.x + (sx - width / 2) / this.scale, y: this.centre.y - (sy - height / 2) / this.scale};
    }

    // The floors nearest the point (several where tiles lie on one another),
    // lowest first; empty when no tile is near.
    floorsAt(sx, sy) {
      if (!this.layout) return [];
      const world = this.toWorld(sx, sy);
      const reach = Math.max(HIT_PIXELS / this.scale, 0.45);
      const {x, y} = this.layout;
      let best = reach * reach, found = [];
      for (let i = 0; i < x.length; ++i) {
        const dx = x[i] - world.x, dy = y[i] - world.y;
        const d = dx * dx + dy * dy;
        if (d < best - 1e-9) {
          best = d;
          found = [i];
        } else if (d <= best + 1e-9 && found.length < 8) {
          found.push(i);
        }
      }
      return found;
    }

    resize() {
      this.laidOut = null;
      const ratio = window.devicePixelRatio || 1;
      const {width, height} = this.size();
      this.canvas.width = Math.round(width * ratio);
      this.canvas.height = Math.round(height * ratio);
      // Until the person moves it, the whole path stays in view.
      if (!this.moved) this.fit();
      this.redraw();
    }

    redraw() {
      if (this.pending) return;
      this.pending = true;
      requestAnimationFrame(() => {
        this.pending = false;
        this.draw();
      });
    }

    draw() {
      const context = this.canvas.getContext('2d');
      const ratio = this.canvas.width / this.size().width;
      context.setTransform(1, 0, 0, 1, 0, 0);
      context.clearRect(0, 0, this.canvas.width, this.canvas.height);
      if (!this.layout) return;
      context.setTransform(ratio, 0, 0, ratio, 0, 0);
      const visible = this.visibleFloors();
      if (visible) this.drawTiles(context, visible);
      else this.drawPixels(context, ratio);
      context.setTransform(ratio, 0, 0, ratio, 0, 0);
      this.drawHandles(context);
      this.drawRing(context, this.lit, '#e8710a', 3);
    }

    // Each circle's first and last tile as a handle to drag.
    drawHandles(context) {
      const {x, y} = this.layout;
      const size = Math.max(5, Math.min(this.scale * 0.45, 10));
      for (const circle of this.circles) {
        if (!(circle.from >= 0 && circle.to >= circle.from && circle.to < this.floors)) continue;
        for (const floor of [circle.from, circle.to]) {
          const p = this.toScreen(x[floor], y[floor]);
          context.fillStyle = circle.colour;
          context.strokeStyle = '#ffffff';
          context.lineWidth = 2;
          context.beginPath();
          context.rect(p.x - size, p.y - size, 2 * size, 2 * size);
          context.fill();
          context.stroke();
        }
      }
    }

    drawRing(context, floor, colour, width) {
      if (floor < 0 || floor >= this.floors) return;
      const p = this.toScreen(this.layout.x[floor], this.layout.y[floor]);
      context.strokeStyle = colour;
      context.lineWidth = width;
      context.beginPath();
      context.arc(p.x, p.y, Math.max(9, Math.min(this.scale * 0.6, 20)), 0, 2 * Math.PI);
      context.stroke();
    }

    // The circle end under the point, the selected circle's first: a drag
    // from it moves that end.
    endAt(floors, preferred) {
      const order = this.circles.map((c, i) => i).sort((a, b) => (b === preferred) - (a === preferred));
      for (const i of order) {
        const circle = this.circles[i];
        if (!(circle.to >= circle.from)) continue;
        if (floors.includes(circle.to)) return {circle: i, end: 'to'};
        if (floors.includes(circle.from)) return {circle: i, end: 'from'};
      }
      return null;
    }

    // The floors in view (with a margin), or null when there are too many
    // to draw one by one.
    visibleFloors() {
      const {width, height} = this.size();
      const margin = this.scale + 24;
      const low = this.toWorld(-margin, height + margin), high = this.toWorld(width + margin, -margin);
      const {x, y} = this.layout;
      const found = [];
      for (let i = 0; i < x.length; ++i) {
        if (x[i] >= low.x && x[i] <= high.x && y[i] >= low.y && y[i] <= high.y) {
          if (found.length === MOST_DRAWN) return null;
          found.push(i);
        }
      }
      return found;
    }

    strokeRuns(context, visible, inRange) {
      const {x, y} = this.layout;
      context.beginPath();
      let previous = -2;
      for (const i of visible) {
        if (!inRange(i)) continue;
        const p = this.toScreen(x[i], y[i]);
        if (i === previous + 1) context.lineTo(p.x, p.y);
        else {
          // A run begins: draw from the tile before it, out of view or not.
          if (i > 0 && inRange(i - 1)) {
            const q = this.toScreen(x[i - 1], y[i - 1]);
            context.moveTo(q.x, q.y);
            context.lineTo(p.x, p.y);
          } else context.moveTo(p.x, p.y);
        }
        previous = i;
      }
      context.stroke();
    }

    drawTiles(context, visible) {
      const {x, y, midspin} = this.layout;
      const tile = Math.min(this.scale * 0.7, 26);
      const asTiles = this.scale >= TILE_DRAWN_FROM;
      context.lineCap = 'round';
      context.lineJoin = 'round';
      // The path.
      context.strokeStyle = '#9aa3ad';
      context.lineWidth = asTiles ? Math.max(2, tile * 0.5) : 1.5;
      this.strokeRuns(context, visible, () => true);
      // The circles, each in its colour, over it.
      for (const circle of this.circles) {
        context.strokeStyle = circle.colour;
        context.lineWidth = asTiles ? Math.max(4, tile * 0.8) : 4;
        context.globalAlpha = 0.75;
        this.strokeRuns(context, visible, (i) => i >= circle.from && i <= circle.to);
        context.globalAlpha = 1;
      }
      if (asTiles) {
        for (const i of visible) {
          const p = this.toScreen(x[i], y[i]);
          context.fillStyle = '#ffffff';
          context.strokeStyle = '#59636e';
          context.lineWidth = 1;
          context.beginPath();
          context.arc(p.x, p.y, tile / 2.6, 0, 2 * Math.PI);
          context.fill();
          context.stroke();
        }
      }
      // Midspin tiles: a red ring that shows even where a tile lies on them.
      context.strokeStyle = '#d0342c';
      context.lineWidth = 2;
      for (const i of visible) {
        if (!midspin[i]) continue;
        const p = this.toScreen(x[i], y[i]);
        context.beginPath();
        context.arc(p.x, p.y, Math.max(3.5, tile / 2), 0, 2 * Math.PI);
        context.stroke();
      }
      this.drawNumbers(context, visible);
      if (this.hover >= 0 && this.hover < this.floors) {
        const p = this.toScreen(x[this.hover], y[this.hover]);
        context.strokeStyle = '#111';
        context.lineWidth = 2;
        context.beginPath();
        context.arc(p.x, p.y, Math.max(6, tile / 1.6), 0, 2 * Math.PI);
        context.stroke();
      }
    }

    drawNumbers(context, visible) {
      // Every step-th floor, with step 1, 2 or 5 times a power of ten.
      const wanted = Math.max(1, NUMBERS_APART / this.scale);
      const power = 10 ** Math.floor(Math.log10(wanted));
      const step = [1, 2, 5, 10].map((m) => m * power).find((s) => s >= wanted);
      context.font = `11px ${getComputedStyle(this.canvas).fontFamily}`;
      context.textAlign = 'left';
      context.textBaseline = 'bottom';
      context.lineWidth = 3;
      context.strokeStyle = 'rgba(255,255,255,0.9)';
      context.fillStyle = '#1d2733';
      const offset = Math.min(this.scale * 0.35, 12) + 2;
      for (const i of visible) {
        if (i % step !== 0) continue;
        const p = this.toScreen(this.layout.x[i], this.layout.y[i]);
        context.strokeText(String(i), p.x + offset, p.y - offset);
        context.fillText(String(i), p.x + offset, p.y - offset);
      }
    }

    // A dot a tile, straight into an image: the path grey, midspins red,
    // and the circles in their colours over both, as they are what is
    // being chosen.
    drawPixels(context, ratio) {
      const width = this.canvas.width, height = this.canvas.height;
      const image = context.createImageData(width, height);
      const pixels = new Int32Array(image.data.buffer);
      const {x, y, midspin} = this.layout;
      const s = this.scale * ratio;
      const dot = Math.max(1, Math.round(2 * ratio));
      const ox = width / 2 - this.centre.x * s, oy = height / 2 + this.centre.y * s;
      // Floors from..to, in one colour; the loop is kept plain, as it runs
      // over every tile on every frame.
      const plot = (from, to, colour, only) => {
        for (let i = from; i <= to; ++i) {
          if (only && !only[i]) continue;
          const px = Math.floor(ox + x[i] * s), py = Math.floor(oy - y[i] * s);
          if (px < 0 || px + dot > width || py < 0 || py + dot > height) continue;
          for (let dy = 0; dy < dot; ++dy) pixels.fill(colour, (py + dy) * width + px, (py + dy) * width + px + dot);
        }
      };
      const last = x.length - 1;
      plot(0, last, rgba('#7d8791'), null);
      plot(0, last, rgba('#d0342c'), midspin);
      for (const circle of this.circles) plot(Math.max(0, circle.from), Math.min(circle.to, last), rgba(circle.colour), null);
      context.putImageData(image, 0, 0);
    }

    listen() {
      const canvas = this.canvas;
      const local = (event) => {
        const rect = canvas.getBoundingClientRect();
        return {x: event.clientX - rect.left, y: event.clientY - rect.top};
      };
      canvas.addEventListener('wheel', (event) => {
        event.preventDefault();
        this.zoomBy(Math.exp(-event.deltaY * 0.0015), local(event));
      }, {passive: false});
      // One finger or the mouse: a press on a tile picks it; dragging from
      // it over other tiles picks a range, once tiles are far enough apart
      // to aim at; dragging from a circle's end moves that end. Anything
      // else that moves pans. Two fingers pinch to zoom and move together
      // to pan.
      const pinchOf = () => {
        const [a, b] = [...this.pointers.values()];
        return {mid: {x: (a.x + b.x) / 2, y: (a.y + b.y) / 2}, distance: Math.max(1, Math.hypot(a.x - b.x, a.y - b.y))};
      };
      canvas.addEventListener('pointerdown', (event) => {
        if (!this.layout || event.button !== 0) return;
        const at = local(event);
        canvas.setPointerCapture(event.pointerId);
        this.pointers.set(event.pointerId, at);
        if (this.pointers.size === 2) {
          this.gesture = {kind: 'pinch', ...pinchOf()};
          return;
        }
        if (this.pointers.size > 2) return;
        const floors = this.floorsAt(at.x, at.y);
        const end = this.scale >= 3 ? this.endAt(floors, this.events.selectedCircle?.() ?? -1) : null;
        this.gesture = {kind: 'press', first: at, last: at, floors, from: floors.length ? floors[0] : -1, end,
                        client: {x: event.clientX, y: event.clientY}};
      });
      canvas.addEventListener('pointermove', (event) => {
        const at = local(event);
        if (this.pointers.has(event.pointerId)) this.pointers.set(event.pointerId, at);
        const gesture = this.gesture;
        if (gesture && gesture.kind === 'pinch') {
          if (this.pointers.size < 2) return;
          const now = pinchOf();
          this.panBy(now.mid.x - gesture.mid.x, now.mid.y - gesture.mid.y);
          this.zoomBy(now.distance / gesture.distance, now.mid);
          Object.assign(gesture, now);
          return;
        }
        if (gesture && gesture.kind === 'press' && Math.hypot(at.x - gesture.first.x, at.y - gesture.first.y) > 4) {
          gesture.kind = gesture.end ? 'end' : gesture.from >= 0 && this.scale >= 3 ? 'range' : 'pan';
          gesture.to = gesture.from;
        }
        if (gesture && gesture.kind === 'pan') {
          this.panBy(at.x - gesture.last.x, at.y - gesture.last.y);
          gesture.last = at;
          return;
        }
        const floors = this.floorsAt(at.x, at.y);
        const over = floors.length ? floors[0] : -1;
        if (gesture && gesture.kind === 'range' && over >= 0 && over !== gesture.to) {
          gesture.to = over;
          this.events.onRange?.(Math.min(gesture.from, over), Math.max(gesture.from, over));
        }
        if (gesture && gesture.kind === 'end' && over >= 0 && over !== gesture.to) {
          gesture.to = over;
          this.events.onMoveEnd?.(gesture.end.circle, gesture.end.end, over);
        }
        if (over !== this.hover) {
          this.hover = over;
          this.redraw();
        }
        this.events.onHover?.(floors, event.clientX, event.clientY);
      });
      const release = (event) => {
        this.pointers.delete(event.pointerId);
        const gesture = this.gesture;
        if (gesture && gesture.kind === 'pinch') {
          // The finger left behind does not start a pick.
          if (this.pointers.size === 0) this.gesture = null;
          return;
        }
        this.gesture = null;
        if (event.type !== 'pointerup' || !gesture || gesture.kind !== 'press' || gesture.from < 0) return;
        // Tiles lying on one another (a midspin on the tile before it): ask
        // which one was meant.
        if (gesture.floors.length > 1 && this.events.onChoose) this.events.onChoose(gesture.floors, gesture.client.x, gesture.client.y);
        else {
          this.focus = gesture.from;
          this.events.onPick?.(gesture.from);
        }
      };
      canvas.addEventListener('pointerup', release);
      canvas.addEventListener('pointercancel', release);
      canvas.addEventListener('pointerleave', () => {
        if (this.gesture) return;
        this.hover = -1;
        this.redraw();
        this.events.onHover?.([], 0, 0);
      });
      canvas.addEventListener('keydown', (event) => {
        const moves = {ArrowLeft: [40, 0], ArrowRight: [-40, 0], ArrowUp: [0, 40], ArrowDown: [0, -40]};
        if (moves[event.key]) this.panBy(...moves[event.key]);
        else if (event.key === '+' || event.key === '=') this.zoomBy(1.5);
        else if (event.key === '-') this.zoomBy(1 / 1.5);
        else if (event.key === '0') this.fit();
        else if (event.key === 'Home') this.goTo(0);
        else if (event.key === 'End') this.goTo(this.floors - 1);
        else if (event.key === 'PageDown' || event.key === 'PageUp') {
          // A step of ten floors from the focused tile along the path.
          const from = Math.max(0, this.focus);
          this.goTo(Math.max(0, Math.min(this.floors - 1, from + (event.key === 'PageDown' ? 10 : -10))));
        } else return;
        event.preventDefault();
      });
    }
  }

  // A CSS colour #rrggbb as a pixel of an ImageData (little-endian RGBA).
  function rgba(hex) {
    const n = parseInt(hex.slice(1), 16);
    return 0xff << 24 | (n & 0xff) << 16 | (n & 0xff00) | (n >> 16 & 0xff);
  }

  return {PathView};
})();
