'use strict';
// The BPM chart of a speed pass: the BPM events the run wrote (the lines of
// the output that the level did not already have), drawn as a step line of
// BPM by floor in inline SVG.
const TiletuneChart = (() => {
  const SVG = 'http://www.w3.org/2000/svg';

  function lines(bytes) {
    return new TextDecoder('utf-8').decode(bytes).split(/\r?\n/);
  }

  function writtenBpmEvents(levelBytes, outputBytes) {
    const before = new Map();
    for (const line of lines(levelBytes)) before.set(line, (before.get(line) || 0) + 1);
    const events = [];
    for (const line of lines(outputBytes)) {
      const kept = before.get(line);
      if (kept) {
        before.set(line, kept - 1);
        continue;
      }
      const floor = /"floor"\s*:\s*(-?\d+)/.exec(line);
      const bpm = /"beatsPerMinute"\s*:\s*(-?[\d.]+)/.exec(line);
      if (floor && bpm && line.includes('"Bpm"')) events.push({floor: Number(floor[1]), bpm: Number(bpm[1])});
    }
    return events;
  }

  function node(name, attributes, text) {
    const element = document.createElementNS(SVG, name);
    for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
    if (text !== undefined) element.textContent = text;
    return element;
  }

  function draw(figure, events, tiles) {
    figure.querySelector('svg')?.remove();
    const width = 720, height = 260, left = 56, right = 16, top = 12, bottom = 36;
    const svg = node('svg', {viewBox: `0 0 ${width} ${height}`, role: 'img', class: 'bpm-chart'});
    const lastFloor = Math.max(1, tiles, ...events.map((e) => e.floor + 1));
    const maxBpm = Math.max(1, ...events.map((e) => e.bpm));
    const x = (floor) => left + (width - left - right) * floor / lastFloor;
    const y = (bpm) => height - bottom - (height - top - bottom) * bpm / maxBpm;

    svg.append(node('line', {x1: left, y1: height - bottom, x2: width - right, y2: height - bottom, class: 'axis'}));
    svg.append(node('line', {x1: left, y1: top, x2: left, y2: height - bottom, class: 'axis'}));
    for (const bpm of [0, maxBpm / 2, maxBpm]) {
      svg.append(node('text', {x: left - 6, y: y(bpm) + 4, 'text-anchor': 'end'}, String(Math.round(bpm * 100) / 100)));
    }
    for (const floor of [0, Math.round(lastFloor / 2), lastFloor]) {
      svg.append(node('text', {x: x(floor), y: height - bottom + 16, 'text-anchor': 'middle'}, String(floor)));
    }
    svg.append(node('text', {x: (left + width) / 2, y: height - 4, 'text-anchor': 'middle'}, '층 (floor)'));

    if (events.length === 0) {
      svg.append(node('text', {x: (left + width) / 2, y: height / 2, 'text-anchor': 'middle'},
                      '쓴 브픔 이벤트 없음 (no BPM events written)'));
    } else {
      // Each event holds until the next one.
      const sorted = [...events].sort((a, b) => a.floor - b.floor);
      let path = '';
      sorted.forEach((event, i) => {
        const end = i + 1 < sorted.length ? sorted[i + 1].floor : lastFloor;
        path += `${i === 0 ? 'M' : 'L'}${x(event.floor)},${y(event.bpm)}H${x(end)}`;
      });
      svg.append(node('path', {d: path, class: 'steps'}));
      for (const event of sorted) {
        const dot = node('circle', {cx: x(event.floor), cy: y(event.bpm), r: 2.5, class: 'event'});
        dot.append(node('title', {}, `${event.floor}: ${event.bpm}`));
        svg.append(dot);
      }
    }
    figure.append(svg);
  }

  return {writtenBpmEvents, draw};
})();
