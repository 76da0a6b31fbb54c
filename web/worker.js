'use strict';
// The page's worker: everything that takes time (reading the file into the
// module, the dry run, the run) happens here, so the page never freezes.
// The page loads this file only to have its source text: it starts the
// worker from a script it builds of tiletuneCore and tiletuneWorker, which
// needs no fetch and so works from a folder too.
//
// Requests (each with an id, answered in the order they came):
//   {type: 'open', file, name, language} -> {type: 'opened', facts, layout}
//   {type: 'facts', language}           -> {type: 'facts', facts}, the open level's again
//   {type: 'run', answers, dryRun, language, restoreBpm}
//                                       -> {type: 'ran', status, err, outputName, output, outputUrl,
//                                           changes, report, figures, timeline, times}
//   {type: 'survey', language}          -> {type: 'ran', ...}: a dry run of the speed pass without
//                                           circles, for the level's own speed and times
//   {type: 'limits', circles}            -> {type: 'limits', smallest}, the smallest BPM each
//                                           [start, end] of circles takes, in order
//   {type: 'csv'}                       -> {type: 'csv', csv}, the last run's changes
//   {type: 'timelineCsv'}               -> {type: 'csv', csv}, its speed by floor
//   {type: 'timesCsv'}                  -> {type: 'csv', csv}, its time of every tile
//   {type: 'forget', url}               -> {type: 'forgotten'}
// and along the way {type: 'progress', phase, done, total}; a request that
// fails answers {type: 'failed', message}.
function tiletuneWorker(createTiletune) {
  const PIECE = 8 << 20;
  let tool = null;
  let level = null;
  let levelSize = 0;
  const ready = createTiletune().then((module) => { tool = module; });

  // The buffers of the typed arrays in `object` and the objects within it,
  // handed over rather than copied.
  const typedArrays = (object) => Object.values(object || {}).flatMap((value) =>
    ArrayBuffer.isView(value) ? [value.buffer]
      : value && typeof value === 'object' && !Array.isArray(value) ? typedArrays(value) : []);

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
      const facts = factsOf(next, id, language, file.size);
      const layout = facts.error ? null : next.layout();
      level = next;
      levelSize = file.size;
      self.postMessage({type: 'opened', id, facts, layout}, layout ? typedArrays(layout) : []);
    } catch (error) {
      next.delete();
      throw error;
    }
  }

  // What the tool tells before its first question, and then the whole
  // file read through as a run would read it, so a level cut short is
  // refused now rather than after circles were chosen for it.
  function factsOf(opened, id, language, size) {
    const facts = opened.facts(language);
    if (facts.error) return facts;
    self.postMessage({type: 'progress', id, phase: 'check', done: 0, total: size});
    facts.error = opened.check((done) => {
      self.postMessage({type: 'progress', id, phase: 'check', done, total: size});
    }, language);
    return facts;
  }

  function facts({id, language}) {
    self.postMessage({type: 'facts', id, facts: factsOf(level, id, language, levelSize)});
  }

  function run({id, answers, dryRun, language, restoreBpm}) {
    const phase = dryRun ? 'preview' : 'run';
    const result = level.run(answers, dryRun, (done) => {
      self.postMessage({type: 'progress', id, phase, done, total: levelSize});
    }, language, Boolean(restoreBpm));
    // The pieces become one file without another copy here or in the page;
    // even naming it takes time for a large file, so the worker names it.
    const output = result.output ? new Blob(result.output, {type: 'application/octet-stream'}) : null;
    const outputUrl = output ? URL.createObjectURL(output) : null;
    const transfer = typedArrays(result.changes);
    if (result.timeline) transfer.push(...typedArrays(result.timeline));
    const times = result.times ?? null;
    if (times) transfer.push(...typedArrays(times));
    self.postMessage({type: 'ran', id, dryRun, status: result.status, out: result.out, err: result.err,
                      outputName: result.outputName, output, outputUrl, changes: result.changes,
                      report: result.report, figures: result.figures, timeline: result.timeline, times},
                     transfer);
  }

  // The level's own speed and times, for playing it and hinting its BPM
  // before any circle is chosen: the speed pass with no circle changes
  // nothing.
  function survey({id, language}) {
    run({id, answers: '2\n0\n', dryRun: true, language, restoreBpm: false});
  }

  function limits({id, circles}) {
    const smallest = level ? level.smallestBpms(circles) : new Float64Array(0);
    self.postMessage({type: 'limits', id, smallest}, [smallest.buffer]);
  }

  function csv({id}) {
    self.postMessage({type: 'csv', id, csv: new Blob([level.changesCsv()], {type: 'text/csv'})});
  }

  function timelineCsv({id}) {
    self.postMessage({type: 'csv', id, csv: new Blob([level.timelineCsv()], {type: 'text/csv'})});
  }

  function timesCsv({id}) {
    self.postMessage({type: 'csv', id, csv: new Blob([level.timesCsv()], {type: 'text/csv'})});
  }

  // A download the page no longer offers.
  function forget({id, url}) {
    URL.revokeObjectURL(url);
    self.postMessage({type: 'forgotten', id});
  }

  const handlers = {open, facts, run, survey, limits, csv, timelineCsv, timesCsv, forget};
  let queue = Promise.resolve();
  self.onmessage = (event) => {
    const request = event.data;
    queue = queue.then(() => handlers[request.type](request)).catch((error) => {
      self.postMessage({type: 'failed', id: request.id, message: String(error && error.message || error)});
    });
  };
}
