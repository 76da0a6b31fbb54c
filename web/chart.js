'use strict';
// The BPM chart of a speed pass, from the pass's own list of changes: BPM
// by floor, each circle in its colour, each event holding until the next
// one of its circle or the circle's end. Drawn on a canvas one pixel column
// at a time (the lowest and highest BPM of each column), so a million
// events cost one pass over them and a few hundred rectangles.
const TiletuneChart = (() => {
  // A round step for about `count` gridlines over `span`.
  function niceStep(span, count) {
    const raw = span / Math.max(1, count);
    const power = 10 ** Math.floor(Math.log10(raw));
    return [1, 2, 5, 10].map((m) => m * power).find((s) => s >= raw);
  }

  // `changes`: the typed columns of a run; `circles`: [{from, to, colour}]
  // in circle order; `floors`: the level's last floor; `words`: the page's
  // strings in the current language.
  function draw(canvas, changes, circles, floors, words) {
    const ratio = window.devicePixelRatio || 1;
    const width = canvas.clientWidth || 600, height = canvas.clientHeight || 260;
    canvas.width = Math.round(width * ratio);
    canvas.height = Math.round(height * ratio);
    const context = canvas.getContext('2d');
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    context.clearRect(0, 0, width, height);
    context.font = `11px ${getComputedStyle(canvas).fontFamily}`;

    const left = 58, right = 12, top = 14, bottom = 34;
    const plotWidth = Math.max(1, Math.floor(width - left - right)), plotHeight = height - top - bottom;

    // The BPM events only, and their range.
    const {kind, floor, circle, number: bpmOf, count} = changes;
    let maxBpm = 0;
    let events = 0;
    for (let i = 0; i < count; ++i) {
      if (kind[i] !== 1 || circle[i] === 0) continue;
      ++events;
      if (bpmOf[i] > maxBpm) maxBpm = bpmOf[i];
    }
    const lastFloor = Math.max(1, floors);
    const yStep = niceStep(maxBpm || 1, 5);
    const topBpm = Math.max(yStep, Math.ceil((maxBpm || 1) / yStep) * yStep);
    const column = (f) => Math.min(plotWidth - 1, Math.max(0, Math.floor(f / lastFloor * plotWidth)));
    const yOf = (bpm) => top + plotHeight - plotHeight * bpm / topBpm;

    // Gridlines and axes.
    context.strokeStyle = '#e3e6ea';
    context.fillStyle = '#4a5560';
    context.lineWidth = 1;
    context.textAlign = 'right';
    context.textBaseline = 'middle';
    for (let bpm = 0; bpm <= topBpm + 1e-9; bpm += yStep) {
      const y = Math.round(yOf(bpm)) + 0.5;
      context.beginPath();
      context.moveTo(left, y);
      context.lineTo(left + plotWidth, y);
      context.stroke();
      context.fillText(String(Math.round(bpm * 1000) / 1000), left - 6, y);
    }
    const xStep = Math.max(1, niceStep(lastFloor, Math.max(2, Math.floor(plotWidth / 90))));
    context.textAlign = 'center';
    context.textBaseline = 'top';
    for (let f = 0; f <= lastFloor; f += xStep) {
      const x = left + Math.floor(f / lastFloor * plotWidth) + 0.5;
      context.beginPath();
      context.moveTo(x, top);
      context.lineTo(x, top + plotHeight);
      context.stroke();
      context.fillText(String(f), x, top + plotHeight + 4);
    }
    context.strokeStyle = '#8a949e';
    context.strokeRect(left + 0.5, top + 0.5, plotWidth, plotHeight);
    context.fillStyle = '#1d2733';
    context.textAlign = 'center';
    context.fillText(words.floor, left + plotWidth / 2, height - 14);
    context.save();
    context.translate(12, top + plotHeight / 2);
    context.rotate(-Math.PI / 2);
    context.textBaseline = 'middle';
    context.fillText('BPM', 0, 0);
    context.restore();

    if (events === 0) {
      context.fillStyle = '#4a5560';
      context.textBaseline = 'middle';
      context.fillText(words.chartNone, left + plotWidth / 2, top + plotHeight / 2);
      return;
    }

    // Each circle's lowest and highest BPM in every column, events held
    // until the next event of the circle or its end.
    const low = new Float64Array(plotWidth), high = new Float64Array(plotWidth);
    let i = 0;
    while (i < count) {
      if (kind[i] !== 1 || circle[i] === 0) { ++i; continue; }
      const number = circle[i];
      low.fill(Infinity);
      high.fill(-Infinity);
      let j = i;
      for (; j < count && kind[j] === 1 && circle[j] === number; ++j) {
        const next = j + 1 < count && circle[j + 1] === number ? floor[j + 1]
          : (circles[number - 1] ? circles[number - 1].to + 1 : floor[j] + 1);
        const from = column(floor[j]), to = Math.max(from, column(next - 1));
        const bpm = bpmOf[j];
        for (let c = from; c <= to; ++c) {
          if (bpm < low[c]) low[c] = bpm;
          if (bpm > high[c]) high[c] = bpm;
        }
      }
      context.fillStyle = circles[number - 1] ? circles[number - 1].colour : '#2a6fdb';
      for (let c = 0; c < plotWidth; ++c) {
        if (high[c] < low[c]) continue;
        const yHigh = Math.floor(yOf(high[c])), yLow = Math.ceil(yOf(low[c]));
        context.fillRect(left + c, yHigh - 1, 1, Math.max(2, yLow - yHigh + 1));
      }
      i = j;
    }
  }

  return {draw};
})();
