'use strict';
// The path drawn on a canvas: every tile where the path lays it, midspin
// tiles marked, the circles in their colours over it with their ends as
// handles, floor numbers at intervals and under the pointer. It zooms and
// pans (Ctrl and the wheel, buttons, keys, the mouse, two fingers), goes to
// a floor, and a click on a tile picks it; a drag from a circle's end moves
// that end, and a drag over tiles picks a range only in the picking mode
// (otherwise it pans, so moving the view never rewrites a circle).
//
// The level of detail follows the zoom: while few tiles are in view and
// far enough apart they are drawn as tiles with numbers; more of them, as
// a line; and once tiles are a few pixels apart or too many are in view,
// every tile is a dot of one image, one pass over the tiles however many
// there are. While the view moves, the last full drawing is moved and
// scaled as a bitmap, and drawn anew only when it has moved far or the
// gesture ends, so a drag costs a copy a frame on any level.
const TiletunePathView = (() => {
  const MOST_AS_LINE = 8000;     // tiles in view drawn as a line, at most
  const MOST_AS_TILES = 4000;    // tiles in view drawn as tiles, at most
  const LINE_FROM = 2.5;         // pixels a tile apart, to draw the path as a line
  const TILE_DRAWN_FROM = 7;     // pixels a tile apart, to draw it as a tile
  const SETTLE_MS = 160;         // after the last wheel step, the full drawing
  const NUMBERS_APART = 56;      // pixels between floor numbers along the path
  const HIT_PIXELS = 10;
  const READABLE_SCALE = 22;     // pixels a tile apart when going to a floor

  class PathView {
    // `canvas` is the view; `events` has onPick(floor), onRange(from, to),
    // onHover(floors, x, y) (floors empty when over none), onChoose(floors,
    // x, y) (a click on tiles lying on one another), onMoveEnd(circle,
    // 'from' or 'to', floor, gesture), onRange(from, to, gesture) (gesture:
    // one number for every change of one drag), selectedCircle(),
    // picking() (a drag over tiles picks them) and onWheelHint(), each
    // optional.
    constructor(canvas, events) {
      this.canvas = canvas;
      this.events = events;
      this.layout = null;
      this.circles = [];      // [{from, to, colour}], in the table's order
      this.lit = -1;          // a floor shown from elsewhere (a row, a chart point)
      this.marker = null;     // {floor, unknown}: the tile being played
      this.focus = -1;        // the floor last gone to or picked: zooms centre on it
      this.scale = 1;         // pixels per tile length
      this.centre = {x: 0, y: 0};
      this.hover = -1;
      this.pending = false;
      this.gesture = null;
      this.gestures = 0;      // drags so far, to tell one from the next
      this.snapshot = null;   // {bitmap, centre, scale}: the view while it moves
      this.settle = 0;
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

    // Brings the floor's tile to the middle of the part of the view that is
    // on screen, close enough to tell it from its neighbours, and keeps it
    // as the focus.
    goTo(floor) {
      if (!this.layout || floor < 0 || floor >= this.floors) return false;
      this.moved = true;
      this.focus = floor;
      if (this.scale < READABLE_SCALE) this.scale = READABLE_SCALE;
      const {width, height} = this.size();
      const middle = this.visibleMiddle();
      this.centre = {x: this.layout.x[floor] - (middle.x - width / 2) / this.scale,
                     y: this.layout.y[floor] + (middle.y - height / 2) / this.scale};
      this.redraw();
      return true;
    }

    // The middle of the canvas's part inside the window, in its pixels; its
    // own middle when too little of it shows to aim at.
    visibleMiddle() {
      const {width, height} = this.size();
      const rect = this.canvas.getBoundingClientRect();
      const top = Math.max(0, -rect.top), bottom = Math.min(height, window.innerHeight - rect.top);
      const left = Math.max(0, -rect.left), right = Math.min(width, window.innerWidth - rect.left);
      if (bottom - top < 80 || right - left < 80) return {x: width / 2, y: height / 2};
      return {x: (left + right) / 2, y: (top + bottom) / 2};
    }

    // The tile being played (-1: none), marked as unknown where its time
    // is; the view follows it.
    setMarker(floor, unknown) {
      this.marker = floor >= 0 && floor < this.floors ? {floor, unknown} : null;
      if (this.marker) this.follow(floor);
      this.redraw();
    }

    // Brings the floor back into view when it is near the edge or beyond,
    // at the zoom as it stands.
    follow(floor) {
      if (!this.layout || floor < 0 || floor >= this.floors || this.gesture) return;
      const {width, height} = this.size();
      const p = this.toScreen(this.layout.x[floor], this.layout.y[floor]);
      const margin = Math.min(60, width / 6, height / 6);
      if (p.x >= margin && p.x <= width - margin && p.y >= margin && p.y <= height - margin) return;
      this.moved = true;
      this.centre = {x: this.layout.x[floor], y: this.layout.y[floor]};
      this.redraw();
    }

    // The keyboard's tile moved to `floor`: close enough to read, in view.
    focusFloor(floor) {
      if (!this.layout) return;
      floor = Math.max(0, Math.min(this.floors - 1, floor));
      this.focus = floor;
      if (this.scale < READABLE_SCALE) this.goTo(floor);
      else this.follow(floor);
      this.redraw();
      this.events.onFocusFloor?.(floor);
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

    // The view starts moving under a gesture: from now on frames move the
    // last full drawing, until settled() or a move too far for it.
    moving() {
      if (this.snapshot || !this.layout || !this.canvas.width) return;
      const bitmap = document.createElement('canvas');
      bitmap.width = this.canvas.width;
      bitmap.height = this.canvas.height;
      bitmap.getContext('2d').drawImage(this.canvas, 0, 0);
      this.snapshot = {bitmap, centre: {...this.centre}, scale: this.scale};
    }

    settled() {
      clearTimeout(this.settle);
      if (!this.snapshot) return;
      this.snapshot = null;
      this.redraw();
    }

    // The full drawing moved and scaled to the view as it stands; false
    // when it no longer covers enough of the view to stand in for it.
    drawSnapshot(context, ratio) {
      const {bitmap, centre, scale} = this.snapshot;
      const {width, height} = this.size();
      const k = this.scale / scale;
      const dx = width / 2 * (1 - k) + (centre.x - this.centre.x) * this.scale;
      const dy = height / 2 * (1 - k) - (centre.y - this.centre.y) * this.scale;
      if (k < 0.6 || k > 1.7 || Math.abs(dx + width * (k - 1) / 2) > width / 3 ||
          Math.abs(dy + height * (k - 1) / 2) > height / 3) return false;
      context.setTransform(ratio, 0, 0, ratio, 0, 0);
      // Scaled without smoothing: it stands in for a frame or two, and a
      // smoothed scale of a large canvas costs more than the frame has.
      context.imageSmoothingEnabled = false;
      context.drawImage(bitmap, dx, dy, width * k, height * k);
      context.imageSmoothingEnabled = true;
      return true;
    }

    draw() {
      const context = this.canvas.getContext('2d');
      const ratio = this.canvas.width / this.size().width;
      context.setTransform(1, 0, 0, 1, 0, 0);
      context.clearRect(0, 0, this.canvas.width, this.canvas.height);
      if (!this.layout) return;
      if (this.snapshot) {
        if (this.drawSnapshot(context, ratio)) return;
        // Moved too far: a full drawing, and the gesture goes on from it.
        this.snapshot = null;
        this.drawFull(context, ratio);
        this.moving();
        return;
      }
      this.drawFull(context, ratio);
    }

    drawFull(context, ratio) {
      context.setTransform(ratio, 0, 0, ratio, 0, 0);
      const visible = this.scale >= LINE_FROM ? this.visibleFloors() : null;
      if (visible) this.drawTiles(context, visible);
      else this.drawPixels(context, ratio);
      context.setTransform(ratio, 0, 0, ratio, 0, 0);
      this.drawHandles(context);
      this.drawRing(context, this.lit, '#e8710a', 3);
      if (document.activeElement === this.canvas && this.focus >= 0) {
        context.setLineDash([4, 3]);
        this.drawRing(context, this.focus, '#1d2733', 2);
        context.setLineDash([]);
      }
      this.drawMarker(context);
    }

    // The tile being played: a filled dot, hollow and dashed where its time
    // after the pass is unknown and it is passed at its time before.
    drawMarker(context) {
      if (!this.marker) return;
      const p = this.toScreen(this.layout.x[this.marker.floor], this.layout.y[this.marker.floor]);
      const radius = Math.max(7, Math.min(this.scale * 0.45, 14));
      context.beginPath();
      context.arc(p.x, p.y, radius, 0, 2 * Math.PI);
      context.lineWidth = 3;
      context.strokeStyle = '#ffffff';
      context.stroke();
      if (this.marker.unknown) {
        context.fillStyle = 'rgba(232, 113, 10, 0.25)';
        context.fill();
        context.setLineDash([3, 3]);
        context.lineWidth = 2.5;
        context.strokeStyle = '#b3261e';
        context.stroke();
        context.setLineDash([]);
      } else {
        context.fillStyle = '#e8710a';
        context.fill();
      }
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
    // to draw as a line.
    visibleFloors() {
      const {width, height} = this.size();
      const margin = this.scale + 24;
      const low = this.toWorld(-margin, height + margin), high = this.toWorld(width + margin, -margin);
      const {x, y} = this.layout;
      const found = [];
      for (let i = 0; i < x.length; ++i) {
        if (x[i] >= low.x && x[i] <= high.x && y[i] >= low.y && y[i] <= high.y) {
          if (found.length === MOST_AS_LINE) return null;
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
      const asTiles = this.scale >= TILE_DRAWN_FROM && visible.length <= MOST_AS_TILES;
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
      if (asTiles) this.drawNumbers(context, visible, tile / 2.6);
      if (this.hover >= 0 && this.hover < this.floors) {
        const p = this.toScreen(x[this.hover], y[this.hover]);
        context.strokeStyle = '#111';
        context.lineWidth = 2;
        context.beginPath();
        context.arc(p.x, p.y, Math.max(6, tile / 1.6), 0, 2 * Math.PI);
        context.stroke();
      }
    }

    // Every step-th floor's number, with step 1, 2 or 5 times a power of
    // ten, right beside its own tile: on the first side (right, left, above,
    // below) where it covers no tile and no other number, so it never reads
    // as another tile's; where tiles crowd too much for that, none.
    drawNumbers(context, visible, radius) {
      const wanted = Math.max(1, NUMBERS_APART / this.scale);
      const power = 10 ** Math.floor(Math.log10(wanted));
      const step = [1, 2, 5, 10].map((m) => m * power).find((s) => s >= wanted);
      context.font = `11px ${getComputedStyle(this.canvas).fontFamily}`;
      context.textAlign = 'left';
      context.textBaseline = 'middle';
      context.lineWidth = 3;
      context.strokeStyle = 'rgba(255,255,255,0.9)';
      context.fillStyle = '#1d2733';
      const placed = new Labels();
      const points = visible.map((i) => this.toScreen(this.layout.x[i], this.layout.y[i]));
      for (const p of points) placed.put({x: p.x - radius, y: p.y - radius, w: 2 * radius, h: 2 * radius});
      const gap = radius + 2;
      visible.forEach((i, k) => {
        if (i % step !== 0) return;
        const p = points[k];
        const text = String(i);
        const w = text.length * 6.5 + 2, h = 13;
        const sides = [{x: p.x + gap, y: p.y - h / 2}, {x: p.x - gap - w, y: p.y - h / 2},
                       {x: p.x - w / 2, y: p.y - gap - h}, {x: p.x - w / 2, y: p.y + gap}];
        const box = sides.map((at) => ({...at, w, h})).find((b) => placed.add(b));
        if (!box) return;
        context.strokeText(text, box.x + 1, box.y + h / 2);
        context.fillText(text, box.x + 1, box.y + h / 2);
      });
    }

    // A dot a tile, straight into an image: the path grey, midspins red,
    // and the circles in their colours over both, as they are what is
    // being chosen.
    drawPixels(context, ratio) {
      const width = this.canvas.width, height = this.canvas.height;
      if (!this.image || this.image.width !== width || this.image.height !== height) {
        this.image = context.createImageData(width, height);
      }
      const image = this.image;
      const pixels = new Int32Array(image.data.buffer);
      pixels.fill(0);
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
      // The mouse or one claimed finger: a tap on a tile picks it; a drag
      // from a circle's end moves that end; a drag over tiles picks a range
      // in the picking mode; anything else pans. Two fingers pinch to zoom
      // and move together to pan.
      const pressed = (at) => {
        const floors = this.floorsAt(at.x, at.y);
        const end = this.scale >= 3 ? this.endAt(floors, this.events.selectedCircle?.() ?? -1) : null;
        const picks = floors.length > 0 && this.scale >= 3 && Boolean(this.events.picking?.());
        return {floors, end, kind: end ? 'end' : picks ? 'range' : 'pan', from: floors.length ? floors[0] : -1};
      };
      const hoverAt = (at, event) => {
        const floors = this.floorsAt(at.x, at.y);
        const over = floors.length ? floors[0] : -1;
        if (over !== this.hover) {
          this.hover = over;
          if (!this.snapshot) this.redraw();
        }
        this.events.onHover?.(floors, event.clientX, event.clientY);
        return over;
      };
      TiletuneGestures.listen(canvas, {
        claims: (at) => this.layout !== null && pressed(at).kind !== 'pan',
        press: (at) => {
          if (!this.layout) return;
          this.gesture = {...pressed(at), id: ++this.gestures, to: -1};
        },
        drag: (at, last, event) => {
          const gesture = this.gesture;
          if (!gesture) return;
          if (gesture.kind === 'pan') {
            this.moving();
            this.panBy(at.x - last.x, at.y - last.y);
            return;
          }
          const over = hoverAt(at, event);
          if (over < 0 || over === gesture.to) return;
          gesture.to = over;
          if (gesture.kind === 'range') {
            this.events.onRange?.(Math.min(gesture.from, over), Math.max(gesture.from, over), gesture.id);
          } else {
            this.events.onMoveEnd?.(gesture.end.circle, gesture.end.end, over, gesture.id);
          }
        },
        tap: (at, event) => {
          const gesture = this.gesture;
          if (!gesture || gesture.from < 0) return;
          // Tiles lying on one another (a midspin on the tile before it):
          // ask which one was meant.
          if (gesture.floors.length > 1 && this.events.onChoose) {
            this.events.onChoose(gesture.floors, event.clientX, event.clientY);
          } else {
            this.focus = gesture.from;
            this.events.onPick?.(gesture.from);
          }
        },
        release: () => {
          this.gesture = null;
          this.settled();
        },
        pinch: (mid, dx, dy, factor) => {
          this.moving();
          this.panBy(dx, dy);
          this.zoomBy(factor, mid);
        },
        pinchEnd: () => this.settled(),
        zoom: (factor, at) => {
          this.moving();
          this.zoomBy(factor, at);
          clearTimeout(this.settle);
          this.settle = setTimeout(() => this.settled(), SETTLE_MS);
        },
        hover: (at, event) => hoverAt(at, event),
        wheelHint: () => this.events.onWheelHint?.(),
      });
      canvas.addEventListener('pointerleave', () => {
        if (this.gesture) return;
        this.hover = -1;
        this.redraw();
        this.events.onHover?.([], 0, 0);
      });
      canvas.addEventListener('keydown', (event) => {
        const moves = {ArrowLeft: [40, 0], ArrowRight: [-40, 0], ArrowUp: [0, 40], ArrowDown: [0, -40]};
        const along = {ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1, ']': 1, '[': -1};
        if (along[event.key] && (event.shiftKey || event.key === ']' || event.key === '[')) {
          // The keyboard's tile, a floor on or back along the path.
          this.focusFloor(this.focus < 0 ? 0 : this.focus + along[event.key]);
        } else if (moves[event.key]) this.panBy(...moves[event.key]);
        else if (event.key === '+' || event.key === '=') this.zoomBy(1.5);
        else if (event.key === '-') this.zoomBy(1 / 1.5);
        else if (event.key === '0') this.fit();
        else if (event.key === 'Home') this.focusFloor(0);
        else if (event.key === 'End') this.focusFloor(this.floors - 1);
        else if (event.key === 'PageDown' || event.key === 'PageUp') {
          // A step of ten floors from the focused tile along the path.
          this.focusFloor(Math.max(0, this.focus) + (event.key === 'PageDown' ? 10 : -10));
        } else if (event.key === 'Enter' && this.layout) {
          // Picks the keyboard's tile, as a click on it would.
          if (this.focus < 0) this.focusFloor(0);
          else this.events.onPick?.(this.focus);
        } else return;
        event.preventDefault();
      });
      canvas.addEventListener('focus', () => this.redraw());
      canvas.addEventListener('blur', () => this.redraw());
    }
  }

  // Boxes already given to labels, in cells of a coarse grid, so a label
  // that would cover another is skipped at the cost of a few comparisons.
  class Labels {
    constructor() {
      this.cells = new Map();
    }
    // Takes the box when it covers none taken before; false otherwise.
    add(box) {
      const keys = this.keys(box);
      for (const key of keys) {
        for (const other of this.cells.get(key) || []) {
          if (box.x < other.x + other.w && other.x < box.x + box.w && box.y < other.y + other.h && other.y < box.y + box.h) {
            return false;
          }
        }
      }
      this.put(box, keys);
      return true;
    }
    // Takes the box whatever it covers (a tile, which labels keep off).
    put(box, keys = this.keys(box)) {
      for (const key of keys) {
        if (!this.cells.has(key)) this.cells.set(key, []);
        this.cells.get(key).push(box);
      }
    }
    keys(box) {
      const CELL = 64;
      const keys = [];
      for (let cx = Math.floor(box.x / CELL); cx <= Math.floor((box.x + box.w) / CELL); ++cx) {
        for (let cy = Math.floor(box.y / CELL); cy <= Math.floor((box.y + box.h) / CELL); ++cy) keys.push(`${cx},${cy}`);
      }
      return keys;
    }
  }

  // A CSS colour #rrggbb as a pixel of an ImageData (little-endian RGBA).
  function rgba(hex) {
    const n = parseInt(hex.slice(1), 16);
    return 0xff << 24 | (n & 0xff) << 16 | (n & 0xff00) | (n >> 16 & 0xff);
  }

  return {PathView};
})();
