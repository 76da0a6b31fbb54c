'use strict';
// The page's worker: everything that takes time (reading the file into the
// module, the dry run, the run) happens here, so the page never freezes.
// The page loads this file only to have its source text: it starts the
// worker from a script it builds of tiletuneCore and tiletuneWorker, which
// needs no fetch and so works from a folder too.
//
// Requests (each with an id, answered in the order they came):
//   {type: 'open', file, name, language} -> {type: 'opened', facts, layout}
//   {type: 'run', answers, dryRun, circles, floors, language}
//                                       -> {type: 'ran', status, err, outputName, output, outputUrl,
//                                           changes, chart}
//   {type: 'csv'}                       -> {type: 'csv', csv}
//   {type: 'forget', url}               -> {type: 'forgotten'}
// and along the way {type: 'progress', phase, done, total}; a request that
// fails answers {type: 'failed', message}.
function tiletuneWorker(createTiletune) {
  const PIECE = 8 << 20;
  let tool = null;
  let level = null;
  let levelSize = 0;
  const ready = createTiletune().then((module) => { tool = module; });

  const typedArrays = (object) => Object.values(object)
    .filter((value) => ArrayBuffer.isView(value)).map((view) => view.buffer);

  async function open({id, file, name, language}) {
    await ready;
    if (level) level.delete();
    level = null;
    const next = new tool.Level(name);
    try {
      next.reserve(file.size);
      for (let at = 0; at < file.size; at += PIECE) {
        next.append(new Uint8Array(await file.slice(at, at + PIECE).arrayBuffer()));
        self.postMessage({type: 'progress', id, phase: 'read', done: Math.min(at + PIECE, file.size), total: file.size});
      }
      self.postMessage({type: 'progress', id, phase: 'path', done: 0, total: file.size});
      const facts = next.facts(language);
      const layout = facts.error ? null : next.layout();
      level = next;
      levelSize = file.size;
      self.postMessage({type: 'opened', id, facts, layout}, layout ? typedArrays(layout) : []);
    } catch (error) {
      next.delete();
      throw error;
    }
  }

  // The BPM events of each circle, as the lowest and highest BPM in each of
  // CHART_BUCKETS equal stretches of floors 0 to `floors`, each event
  // holding until the next one of its circle or the circle's end. The page
  // draws a column a pixel from these without going over the events again.
  const CHART_BUCKETS = 4096;
  function chartOf(changes, circles, floors) {
    const {kind, floor, circle, number: bpm, count} = changes;
    const buckets = Math.min(CHART_BUCKETS, floors + 1);
    const bucket = (f) => Math.min(buckets - 1, Math.floor(f / (floors + 1) * buckets));
    const series = [];
    let high = 0;
    for (let i = 0; i < count;) {
      if (kind[i] !== 1 || circle[i] === 0) { ++i; continue; }
      const n = circle[i];
      const end = circles[n - 1] ? circles[n - 1].to : floors;
      const low = new Float32Array(buckets).fill(Infinity), top = new Float32Array(buckets).fill(-Infinity);
      for (; i < count && kind[i] === 1 && circle[i] === n; ++i) {
        const last = i + 1 < count && circle[i + 1] === n ? floor[i + 1] - 1 : end;
        const to = bucket(Math.max(floor[i], last));
        for (let b = bucket(floor[i]); b <= to; ++b) {
          if (bpm[i] < low[b]) low[b] = bpm[i];
          if (bpm[i] > top[b]) top[b] = bpm[i];
        }
        if (bpm[i] > high) high = bpm[i];
      }
      series.push({circle: n, low, high: top});
    }
    return {buckets, floors, highest: high, series};
  }

  function run({id, answers, dryRun, circles, floors, language}) {
    const phase = dryRun ? 'preview' : 'run';
    const result = level.run(answers, dryRun, (done) => {
      self.postMessage({type: 'progress', id, phase, done, total: levelSize});
    }, language);
    // The pieces become one file without another copy here or in the page;
    // even naming it takes time for a large file, so the worker names it.
    const output = result.output ? new Blob(result.output, {type: 'application/octet-stream'}) : null;
    const outputUrl = output ? URL.createObjectURL(output) : null;
    const chart = dryRun ? null : chartOf(result.changes, circles, floors);
    const transfer = typedArrays(result.changes);
    if (chart) for (const s of chart.series) transfer.push(s.low.buffer, s.high.buffer);
    self.postMessage({type: 'ran', id, dryRun, status: result.status, out: result.out, err: result.err,
                      outputName: result.outputName, output, outputUrl, changes: result.changes, chart},
                     transfer);
  }

  function csv({id}) {
    self.postMessage({type: 'csv', id, csv: new Blob([level.changesCsv()], {type: 'text/csv'})});
  }

  // A download the page no longer offers.
  function forget({id, url}) {
    URL.revokeObjectURL(url);
    self.postMessage({type: 'forgotten', id});
  }

  const handlers = {open, run, csv, forget};
  let queue = Promise.resolve();
  self.onmessage = (event) => {
    const request = event.data;
    queue = queue.then(() => handlers[request.type](request)).catch((error) => {
      self.postMessage({type: 'failed', id: request.id, message: String(error && error.message || error)});
    });
  };
}
