'use strict';
// The page's worker: everything that takes time (reading the file into the
// module, the dry run, the run) happens here, so the page never freezes.
// The page loads this file only to have its source text: it starts the
// worker from a script it builds of tiletuneCore and tiletuneWorker, which
// needs no fetch and so works from a folder too.
//
// Requests (each with an id, answered in the order they came):
//   {type: 'open', file, name}          -> {type: 'opened', facts, layout}
//   {type: 'run', answers, dryRun}      -> {type: 'ran', status, err, outputName, output, changes}
//   {type: 'csv'}                       -> {type: 'csv', csv}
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

  async function open({id, file, name}) {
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
      const facts = next.facts();
      const layout = facts.error ? null : next.layout();
      level = next;
      levelSize = file.size;
      self.postMessage({type: 'opened', id, facts, layout}, layout ? typedArrays(layout) : []);
    } catch (error) {
      next.delete();
      throw error;
    }
  }

  function run({id, answers, dryRun}) {
    const phase = dryRun ? 'preview' : 'run';
    const result = level.run(answers, dryRun, (done) => {
      self.postMessage({type: 'progress', id, phase, done, total: levelSize});
    });
    // The pieces become one file without another copy here or in the page;
    // even naming it takes time for a large file, so the worker names it.
    const output = result.output ? new Blob(result.output, {type: 'application/octet-stream'}) : null;
    const outputUrl = output ? URL.createObjectURL(output) : null;
    self.postMessage({type: 'ran', id, dryRun, status: result.status, out: result.out, err: result.err,
                      outputName: result.outputName, output, outputUrl, changes: result.changes},
                     typedArrays(result.changes));
  }

  function csv({id}) {
    self.postMessage({type: 'csv', id, csv: new Blob([level.changesCsv()], {type: 'text/csv'})});
  }

  const handlers = {open, run, csv};
  let queue = Promise.resolve();
  self.onmessage = (event) => {
    const request = event.data;
    queue = queue.then(() => handlers[request.type](request)).catch((error) => {
      self.postMessage({type: 'failed', id: request.id, message: String(error && error.message || error)});
    });
  };
}
