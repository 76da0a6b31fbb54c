'use strict';
// The BPM chart of a speed pass, from the pass's own list of changes: BPM
// by floor, each circle in its colour, each event holding until the next
// one of its circle or the circle's end. The worker has already gone over
// the events once, keeping each circle's lowest and highest BPM in a few
// thousand stretches of floors; this draws one pixel column at a time from
// those, so a million events draw as quickly as ten.
const TiletuneChart = (() => {
  // A round step for about `count` gridlines over `span`.
  function niceStep(span, count) {
    const raw = span / Math.max(1, count);
    const power = 10 ** Math.floor(Math.log10(raw));
    return [1, 2, 5, 10].map((m) => m * power).find((s) => s >= raw);
  }

  // `chart`: the worker's stretches; `colourOf(n)`: circle n's colour;
  // `words`: the page's strings in the current language.
  function draw(canvas, chart, colourOf, words) {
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

    const {buckets, floors, highest: maxBpm, series} = chart;
    const lastFloor = floors + 1;
    const yStep = niceStep(maxBpm || 1, 5);
    const topBpm = Math.max(yStep, Math.ceil((maxBpm || 1) / yStep) * yStep);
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

    if (series.length === 0) {
      context.fillStyle = '#4a5560';
      context.textBaseline = 'middle';
      context.fillText(words.chartNone, left + plotWidth / 2, top + plotHeight / 2);
      return;
    }

    // Each column takes the stretches that start in it: a band from the
    // lowest to the highest BPM, its edges drawn in full, and a jump from
    // one column to the next joined, so each circle reads as one line.
    // Wider circles go first, so a short one drawn over them still shows.
    const span = ({low}) => low.reduce((n, v) => n + (v !== Infinity), 0);
    for (const {circle, low, high} of [...series].sort((a, b) => span(b) - span(a))) {
      context.fillStyle = colourOf(circle);
      let previousTop = NaN, previousBottom = NaN;
      for (let c = 0; c < plotWidth; ++c) {
        const from = Math.floor(c * buckets / plotWidth), to = Math.max(from + 1, Math.floor((c + 1) * buckets / plotWidth));
        let lowest = Infinity, highest = -Infinity;
        for (let b = from; b < to; ++b) {
          if (low[b] < lowest) lowest = low[b];
          if (high[b] > highest) highest = high[b];
        }
        if (highest < lowest) {
          previousTop = previousBottom = NaN;
          continue;
        }
        const yHigh = Math.floor(yOf(highest)), yLow = Math.ceil(yOf(lowest));
        if (yLow - yHigh > 3) {
          context.globalAlpha = 0.3;
          context.fillRect(left + c, yHigh, 1, yLow - yHigh);
          context.globalAlpha = 1;
          context.fillRect(left + c, yHigh - 1, 1, 2);
          context.fillRect(left + c, yLow - 1, 1, 2);
        } else {
          context.fillRect(left + c, yHigh - 1, 1, Math.max(2, yLow - yHigh + 1));
        }
        if (previousTop > yLow || previousBottom < yHigh) {
          const joinTop = Math.min(previousTop, yHigh), joinBottom = Math.max(previousBottom, yLow);
          context.globalAlpha = 0.35;
          context.fillRect(left + c, joinTop, 1, joinBottom - joinTop);
          context.globalAlpha = 1;
        }
        previousTop = yHigh;
        previousBottom = yLow;
      }
    }
  }

  return {draw};
})();
