'use strict';
// The page: it takes a level, shows its path, collects the answers to the
// tool's questions (typed, or picked on the path), and has the worker run
// the tool itself on them: a dry run for the preview, a real run for the
// download. Every rule about levels and answers belongs to the module; this
// file only presents. The module is loaded here too, for the answer checks,
// which are instant and must not wait behind a run.
(() => {
  const $ = (id) => document.getElementById(id);
  const PALETTE = ['#2a6fdb', '#e8710a', '#1e9e5a', '#b03aa8', '#c79100', '#0a97ad', '#d6455d', '#6b5bd6'];
  // A circle's fields in the table; the tool says in which order it asks
  // for them.
  const QUESTIONS = ['start', 'end', 'bpm'];
  const circleRows = () => [...$('circles').tBodies[0].rows];

  let language = 'ko';
  let words = TiletuneStrings.ko;
  let checks = null;          // the module on this thread, for answer checks
  let level = null;           // {name, source, facts, layout}
  let task = null;            // what the worker is doing: 'open', 'preview', 'run'
  let openGeneration = 0;
  let lastRun = null;         // {timeline, times, pass, circles, figures, report, output, outputName} of the result shown
  let downloadUrl = null;     // {url, owner} of the download offered
  let surveyed = null;        // {timeline, times} of the level as it is, before any pass
  let ranTimes = null;        // {times, circles} of the last preview or run of the answers as they stand
  let chartMode = 'bpm';      // what the chart shows: 'bpm', or 'ms' (each tile's time)

  tiletuneCore()().then((module) => {
    checks = module;
    renumber();
    refresh();
  });

  // ---- the worker ----

  class Cancelled extends Error {}

  class WorkerClient {
    constructor() {
      const source = `const createTiletune = (${tiletuneCore})();\n(${tiletuneWorker})(createTiletune);\n`;
      this.url = URL.createObjectURL(new Blob([source], {type: 'text/javascript'}));
      this.nextId = 0;
      this.start();
    }
    start() {
      this.pending = new Map();
      this.worker = new Worker(this.url);
      this.worker.onmessage = (event) => this.receive(event.data);
      this.worker.onerror = (event) => {
        event.preventDefault();
        for (const waiting of this.pending.values()) waiting.reject(new Error(event.message));
        this.pending.clear();
      };
    }
    get busy() { return this.pending.size > 0; }
    request(type, payload, onProgress) {
      const id = ++this.nextId;
      return new Promise((resolve, reject) => {
        this.pending.set(id, {resolve, reject, onProgress});
        this.worker.postMessage({type, id, ...payload});
      });
    }
    receive(message) {
      const waiting = this.pending.get(message.id);
      if (!waiting) return;
      if (message.type === 'progress') return waiting.onProgress?.(message);
      this.pending.delete(message.id);
      if (message.type === 'failed') waiting.reject(new Error(message.message));
      else waiting.resolve(message);
    }
    // Stops whatever the worker does; a new one takes its place.
    restart() {
      this.worker.terminate();
      for (const waiting of this.pending.values()) waiting.reject(new Cancelled());
      this.start();
    }
  }
  const client = new WorkerClient();

  // ---- progress, cancel and announcements ----

  const PHASES = {read: 'phaseRead', path: 'phasePath', check: 'phaseCheck', preview: 'phasePreview', run: 'phaseRun'};
  let shownProgress = null;

  function showProgress(message) {
    shownProgress = message;
    $('progress').hidden = false;
    const bar = $('progress-bar');
    const counted = message.total > 0 && message.phase !== 'path';
    if (counted) {
      bar.max = message.total;
      bar.value = Math.min(message.done, message.total);
    } else {
      bar.removeAttribute('value');
    }
    const megabytes = (n) => (n / 1048576).toFixed(n < 10485760 ? 1 : 0);
    const amount = counted ? ` ${megabytes(message.done)} / ${megabytes(message.total)} MB` : '';
    $('progress-text').textContent = words[PHASES[message.phase]] + amount;
  }

  function hideProgress() {
    shownProgress = null;
    $('progress').hidden = true;
  }

  function announce(text) {
    $('announce').textContent = text;
  }

  // ---- the level ----

  async function openLevel(source, name) {
    const generation = ++openGeneration;
    // A newer file wins over one still loading (or anything else running).
    if (client.busy) client.restart();
    task = 'open';
    level = null;
    surveyed = null;
    ranTimes = null;
    updatePlayer();
    limits = {key: null, smallest: null};
    limitsRequest = null;
    clearPreview();
    clearResult();
    $('level-info').hidden = true;
    $('path-section').hidden = true;
    refresh();
    showProgress({phase: 'read', done: 0, total: source.size});
    try {
      const opened = await client.request('open', {file: source, name, language}, showProgress);
      if (generation !== openGeneration) return;
      level = {name, source, facts: opened.facts, layout: opened.layout};
      surveyed = null;
      showLevel();
      announce(words.announceOpened(name));
      if (!level.facts.error) surveyLevel(generation);
    } catch (error) {
      if (generation !== openGeneration) return;
      if (!(error instanceof Cancelled)) showFailure(error);
    } finally {
      if (generation === openGeneration) {
        task = null;
        hideProgress();
        refresh();
      }
    }
  }

  function showLevel() {
    const {facts} = level;
    const refused = facts.error !== '';
    $('level-name').textContent = `${level.name} · ${facts.bytes} ${words.bytes}`;
    $('level-error').textContent = facts.error;
    $('level-error').hidden = !refused;
    $('file').setAttribute('aria-invalid', String(refused));
    $('fact-tiles').textContent = facts.tiles;
    $('fact-midspins').textContent = facts.midspins;
    showRange();
    $('facts').hidden = refused;
    $('level-info').hidden = false;
    $('drop').querySelector('.drop-text').dataset.text = 'dropAgain';
    $('drop').querySelector('.drop-text').textContent = words.dropAgain;
    $('path-section').hidden = refused;
    pathView.setLayout(refused ? null : level.layout);
    $('goto').max = String(facts.tiles);
    $('goto').value = '';
    renderCircles(null);
    updateCircles();
    updateLimits();
  }

  // The level's own speed and times, asked of the worker once the level
  // is shown: for the BPM beside each circle's field, and for playing the
  // level before any pass.
  async function surveyLevel(generation) {
    try {
      const result = await client.request('survey', {language});
      if (generation !== openGeneration || !level || result.status !== 0) return;
      surveyed = {timeline: result.timeline, times: TiletuneTimes.fromCore(result.times)};
      renderCircles(null);
      updatePlayer();
    } catch { /* the level plays once a preview or a run gives its times */ }
  }

  function showRange() {
    if (!level) return;
    const last = level.facts.lastCircleFloor;
    $('fact-range').textContent = last >= 1 ? `1 – ${last}` : words.rangeNone;
  }

  function showFailure(error) {
    $('result-section').hidden = false;
    $('error').hidden = false;
    $('error').textContent = words.failed + error.message;
    $('summary').textContent = '';
  }

  // A refused level's reason, in the language just chosen.
  async function retellRefusal() {
    const generation = openGeneration;
    try {
      const {facts} = await client.request('facts', {language});
      if (generation !== openGeneration || !level) return;
      level.facts = facts;
      $('level-error').textContent = facts.error;
    } catch { /* the refusal stays in the words it had */ }
  }

  // ---- circles: a small model, drawn into the table ----

  // Each circle as typed ({id, start, end, bpm} texts) and which of its
  // floors the next click on the path sets; the table shows this list, and
  // every change to it goes through changeCircles, so it can be undone.
  let circles = [];
  let selected = -1;
  let circleIds = 0;
  const history = {undo: [], redo: [], key: null, time: 0};
  const UNDO_KEPT = 200;
  const TYPING_MERGES_MS = 1500;

  function selectedPass() {
    return document.querySelector('input[name="pass"]:checked').value;
  }

  function lastCircleFloor() {
    return level ? level.facts.lastCircleFloor : 0;
  }

  const circleState = () => ({circles: circles.map((c) => ({...c})), selected});

  // Applies `change` to the circles as one step to undo, or as part of the
  // step before when `key` names the same drag, or the same field typed in
  // without a pause.
  function changeCircles(change, key = null) {
    const now = performance.now();
    const merges = key !== null && key === history.key &&
                   (key.startsWith('drag') || now - history.time < TYPING_MERGES_MS);
    if (!merges) {
      history.undo.push(circleState());
      if (history.undo.length > UNDO_KEPT) history.undo.shift();
      history.redo = [];
    }
    history.key = key;
    history.time = now;
    change();
    renderCircles(key && key.startsWith('type') ? key : null);
    answersChanged();
  }

  function undoCircles(back) {
    const from = back ? history.undo : history.redo, to = back ? history.redo : history.undo;
    if (!from.length) return;
    to.push(circleState());
    ({circles, selected} = from.pop());
    history.key = null;
    if (circles.length && selectedPass() !== '2') document.querySelector('input[name="pass"][value="2"]').checked = true;
    renderCircles(null);
    answersChanged();
    announce(back ? words.undone : words.redone);
  }

  function newCircle() {
    return {id: ++circleIds, start: '', end: '', bpm: '', nextPick: 'start'};
  }

  // The table, made to match the list: a row a circle, by its id, so a row
  // being typed in stays that row.
  const rowsById = new Map();

  function renderCircles(typing) {
    const body = $('circles').tBodies[0];
    const kept = new Set(circles.map((c) => c.id));
    for (const [id, row] of rowsById) {
      if (!kept.has(id)) {
        row.remove();
        rowsById.delete(id);
      }
    }
    circles.forEach((circle, index) => {
      let row = rowsById.get(circle.id);
      if (!row) rowsById.set(circle.id, row = makeRow(circle.id));
      if (body.children[index] !== row) body.insertBefore(row, body.children[index] || null);
      for (const q of QUESTIONS) {
        const input = row.querySelector('.' + q);
        if (input.value !== circle[q]) input.value = circle[q];
        judgeField(index, q, `type-${circle.id}-${q}` !== typing);
      }
      row.classList.toggle('selected', index === selected);
      row.querySelector('input[type="radio"]').checked = index === selected;
    });
    renumber();
    $('undo').disabled = history.undo.length === 0;
    $('redo').disabled = history.redo.length === 0;
  }

  function makeRow(id) {
    const row = $('circle-row').content.firstElementChild.cloneNode(true);
    row.dataset.id = String(id);
    const index = () => circles.findIndex((c) => c.id === id);
    for (const q of QUESTIONS) {
      const input = row.querySelector('.' + q);
      input.id = `circle-${id}-${q}`;
      input.previousElementSibling.htmlFor = input.id;
      input.nextElementSibling.id = `circle-${id}-${q}-message`;
      input.setAttribute('aria-describedby', input.nextElementSibling.id);
      input.addEventListener('input', () => {
        const i = index();
        if (i < 0) return;
        changeCircles(() => { circles[i][q] = input.value; }, `type-${id}-${q}`);
        // A floor typed is a floor to see.
        if (q !== 'bpm') {
          const floor = wholeNumber(input.value);
          if (floor !== null) pathView.goTo(floor);
        }
      });
      // A field is judged when it is left, or after a pause in typing.
      input.addEventListener('change', () => judgeField(index(), q, true));
    }
    row.querySelector('input[type="radio"]').addEventListener('change', () => selectCircle(index()));
    row.addEventListener('focusin', () => selectCircle(index()));
    row.querySelector('.remove').addEventListener('click', () => {
      const i = index();
      if (i < 0) return;
      changeCircles(() => {
        circles.splice(i, 1);
        if (selected >= circles.length || selected === i) selected = circles.length - 1;
      });
    });
    return row;
  }

  function selectCircle(index) {
    if (index < 0 || index === selected) return;
    selected = index;
    circleRows().forEach((row, i) => {
      row.classList.toggle('selected', i === index);
      row.querySelector('input[type="radio"]').checked = i === index;
    });
    showNextPick();
    pathView.redraw();
  }

  function addCircle() {
    changeCircles(() => {
      circles.push(newCircle());
      selected = circles.length - 1;
    });
    return circleRows()[selected];
  }

  // Why the field is refused, by the tool's own check of that answer: a
  // BPM below what the circle's tiles take too, as a terminal refuses it,
  // once the worker has told what that is. "" when it is right or empty.
  function refusalOf(index, question) {
    const circle = circles[index];
    const text = circle[question].trim();
    if (text === '' || !checks || !level) return '';
    let refusal = checks.checkAnswer(question, text, lastCircleFloor(), language);
    const smallest = smallestBpm(index);
    if (refusal === '' && question === 'bpm' && smallest !== null) {
      refusal = checks.checkCircleBpm(text, index + 1, smallest, language);
    }
    return refusal;
  }

  const circleReady = (index) => QUESTIONS.every((q) => circles[index][q].trim() !== '' && refusalOf(index, q) === '');

  // The questions of a circle in the order the tool asks them.
  const askedOrder = () => (checks ? checks.circleQuestions() : QUESTIONS);

  // The smallest BPM each circle takes, from the worker, for the circles'
  // floors as they stand: {key, smallest} of the last answer, and the
  // request on its way.
  let limits = {key: null, smallest: null};
  let limitsRequest = null;   // {key, promise}

  const circleRanges = () => circles.map((c) => {
    const from = wholeNumber(c.start), to = wholeNumber(c.end);
    return from !== null && to !== null ? [from, to] : [1, 0];
  });
  const limitsKnown = () => limits.key === JSON.stringify(circleRanges());

  // null while the worker has not told it for the floors as they stand.
  function smallestBpm(index) {
    if (!limitsKnown()) return null;
    return index < limits.smallest.length ? limits.smallest[index] : 0;
  }

  // Asks the worker for the circles' smallest BPMs when their floors
  // changed; resolves once they are known. A run waits for it, so a BPM
  // too small for its circle is refused before the run, never by it.
  function updateLimits() {
    if (!level || level.facts.error) return Promise.resolve();
    const ranges = circleRanges();
    const key = JSON.stringify(ranges);
    if (limits.key === key) return Promise.resolve();
    if (limitsRequest && limitsRequest.key === key) return limitsRequest.promise;
    const generation = openGeneration;
    const promise = client.request('limits', {circles: ranges}).then(({smallest}) => {
      if (generation !== openGeneration) return;
      limits = {key, smallest};
      circles.forEach((circle, index) => judgeField(index, 'bpm', true));
      refresh();
    }).catch(() => { /* a worker stopped is given the level again, and asked again */ }).finally(() => {
      if (limitsRequest && limitsRequest.key === key) limitsRequest = null;
    });
    limitsRequest = {key, promise};
    return promise;
  }

  // Shows a field's refusal: at once when `now` (the field was left, or
  // changed by anything but typing) or when it clears or changes a mark
  // already shown; otherwise after a pause, so a number is not marked
  // wrong halfway through being typed.
  const judgeTimers = new Map();
  const JUDGE_PAUSE_MS = 900;

  function judgeField(index, question, now) {
    if (index < 0 || index >= circles.length) return;
    const {id} = circles[index];
    const input = $(`circle-${id}-${question}`);
    if (!input) return;
    const refusal = refusalOf(index, question);
    const key = `${id}-${question}`;
    clearTimeout(judgeTimers.get(key));
    if (!now && refusal !== '' && input.getAttribute('aria-invalid') !== 'true') {
      judgeTimers.set(key, setTimeout(() => judgeField(circles.findIndex((c) => c.id === id), question, true),
                                      JUDGE_PAUSE_MS));
      return;
    }
    input.nextElementSibling.textContent = refusal;
    input.classList.toggle('invalid', refusal !== '');
    input.setAttribute('aria-invalid', String(refusal !== ''));
  }

  function wholeNumber(text) {
    const trimmed = text.trim();
    return /^[+-]?\d+$/.test(trimmed) ? Number(trimmed) : null;
  }

  function colourOf(number) {
    return PALETTE[(number - 1) % PALETTE.length];
  }

  function renumber() {
    circleRows().forEach((row, index) => {
      const n = index + 1;
      row.dataset.number = n;
      row.querySelector('.colour').style.background = colourOf(n);
      const select = row.querySelector('input[type="radio"]');
      select.setAttribute('aria-label', `${words.circleSelect}: ${words.circleNumber(n)}`);
      for (const q of QUESTIONS) {
        const input = row.querySelector('.' + q);
        input.previousElementSibling.textContent = checks ? checks.circleQuestion(q, n, language) : '';
      }
      showBpmHint(index);
      const remove = row.querySelector('.remove');
      remove.setAttribute('aria-label', words.removeCircle(n));
      remove.title = words.removeCircle(n);
    });
    $('circle-count').textContent = circles.length;
  }

  // The level's own BPM where the circle starts (or at its start tile),
  // beside the BPM field: a hint to go by, never a value that looks typed.
  function showBpmHint(index) {
    const row = circleRows()[index];
    const hint = row && row.querySelector('.bpm-hint');
    if (!hint) return;
    const timeline = surveyed && surveyed.timeline;
    const start = circles[index] ? wholeNumber(circles[index].start) : null;
    const floor = start !== null && start >= 0 ? start : 0;
    const at = timeline ? TiletuneChart.lastAtOrBefore(timeline.floor, floor) : -1;
    hint.textContent = at < 0 ? '' : words.levelBpmHint(timeline.before[at] === timeline.before[at]
      ? rounded(timeline.before[at]) : words.unknownBpm);
  }

  // The circles as the path and the chart show them: typed floors that
  // read as whole numbers, in their colours.
  function circlesShown() {
    return circles.map((circle, index) => {
      const from = wholeNumber(circle.start);
      const to = wholeNumber(circle.end);
      const valid = from !== null && to !== null;
      return {from: valid ? from : 1, to: valid ? to : 0, colour: colourOf(index + 1)};
    });
  }

  function updateCircles() {
    pathView.setCircles(selectedPass() === '2' ? circlesShown() : []);
    showNextPick();
  }

  // What the next click on the path sets, so a click never surprises.
  function showNextPick() {
    const shown = $('next-pick');
    if (!level || level.facts.error || selectedPass() !== '2') {
      shown.hidden = true;
      return;
    }
    const circle = circles[selected];
    const number = circle && !finished(circle) ? selected + 1 : circles.length + 1;
    shown.textContent = circle && circle.nextPick === 'end' ? words.nextPickEnd(number) : words.nextPickStart(number);
    shown.hidden = false;
  }

  // A circle with both its ends: the next click on the path starts another.
  const finished = (circle) => circle.nextPick === 'start' && wholeNumber(circle.start) !== null &&
                               wholeNumber(circle.end) !== null;

  // A circle's end dragged on the path to another tile: one step to undo
  // for the whole drag.
  function moveEnd(index, end, floor, gesture) {
    if (!circles[index]) return;
    changeCircles(() => {
      selected = index;
      circles[index][end === 'from' ? 'start' : 'end'] = String(floor);
      circles[index].nextPick = 'start';
    }, `drag-${gesture}`);
  }

  // Tiles that lie on one another (a midspin tile on the tile before it):
  // a small menu asks which one the click meant.
  function chooseFloor(floors, x, y) {
    const menu = $('floor-choice');
    const frame = menu.parentElement.getBoundingClientRect();
    const heading = document.createElement('p');
    heading.textContent = words.chooseFloor;
    const buttons = floors.map((floor) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.setAttribute('role', 'menuitem');
      button.dataset.floor = String(floor);
      button.textContent = `${words.floor} ${floor}${level.layout.midspin[floor] ? ` (${words.midspin})` : ''}`;
      button.addEventListener('click', () => {
        menu.hidden = true;
        pickFloor(floor);
        $('path').focus();
      });
      return button;
    });
    menu.replaceChildren(heading, ...buttons);
    menu.style.left = `${Math.max(0, Math.min(x - frame.left, frame.width - 180))}px`;
    menu.style.top = `${Math.max(0, y - frame.top + 8)}px`;
    menu.hidden = false;
    buttons[0].focus();
  }

  // A tile picked on the path: the start of the selected circle, then its
  // end (the two in order, whichever was picked first).
  function pickFloor(floor) {
    changeCircles(() => {
      const circle = circleForPick(true);
      if (circle.nextPick === 'start') {
        circle.start = String(floor);
        circle.end = '';
        circle.nextPick = 'end';
      } else {
        const first = wholeNumber(circle.start);
        if (first !== null && floor < first) {
          circle.start = String(floor);
          circle.end = String(first);
        } else {
          circle.end = String(floor);
        }
        circle.nextPick = 'start';
      }
    });
  }

  // A drag over tiles in the picking mode: one step to undo for the drag.
  function pickRange(from, to, gesture) {
    changeCircles(() => {
      const circle = circleForPick();
      circle.start = String(from);
      circle.end = String(to);
      circle.nextPick = 'start';
    }, `drag-${gesture}`);
  }

  // Inside a change: the selected circle, or a new one (also for a click
  // after a finished circle, `clicked`); a tile picked means the speed pass.
  function circleForPick(clicked = false) {
    if (selectedPass() !== '2') document.querySelector('input[name="pass"][value="2"]').checked = true;
    if (!circles[selected] || (clicked && finished(circles[selected]))) {
      circles.push(newCircle());
      selected = circles.length - 1;
    }
    return circles[selected];
  }

  // ---- state of the buttons ----

  function answersChanged() {
    updateLimits();
    clearPreview();
    clearResult();
    ranTimes = null;
    updateCircles();
    updatePlayer();
    refresh();
  }

  function refresh() {
    const speed = selectedPass() === '2';
    $('circle-section').hidden = !speed;
    let ready = level !== null && checks !== null && task === null;
    let note = level || task ? '' : words.chooseLevel;
    if (level && level.facts.error) {
      ready = false;
      note = words.levelRefused;
    }
    let countRefusal = level && checks && speed
      ? checks.checkAnswer('count', String(circles.length), lastCircleFloor(), language) : '';
    $('count-message').textContent = countRefusal;
    $('circles').setAttribute('aria-invalid', String(countRefusal !== ''));
    if (ready && speed) {
      const first = circles.findIndex((c, i) => !circleReady(i));
      if (countRefusal !== '') {
        ready = false;
        note = countRefusal;
      } else if (first >= 0) {
        ready = false;
        const question = askedOrder().find((q) => circles[first][q].trim() === '' || refusalOf(first, q) !== '');
        if (question) {
          const refusal = refusalOf(first, question);
          const label = $(`circle-${circles[first].id}-${question}`).previousElementSibling.textContent;
          note = refusal ? words.runBlockedCircle(first + 1, refusal) : label;
        }
      }
    }
    $('run').disabled = !ready;
    $('preview').disabled = !ready;
    $('run-note').textContent = note;
    $('copy-command').disabled = !ready || !speed || circles.length === 0;
    $('save-circles').disabled = circles.length === 0;
    updateShownCommand();
  }

  // A command on show is the command of the circles as they stand, to run
  // in the console for the same file: once they change it is written anew
  // (and is no longer the one copied); once they could not run (none, or
  // an answer the tool refuses) it goes. A run in progress leaves it be.
  function updateShownCommand() {
    if ($('command').hidden || task !== null) return;
    if ($('copy-command').disabled) {
      $('command').hidden = true;
      tellCircleSet(null);
      return;
    }
    const command = circleCommand();
    if (command === $('command').textContent) return;
    $('command').textContent = command;
    tellCircleSet('commandShown');
  }

  function passChanged() {
    answersChanged();
  }

  // The answers in the order the tool asks for them, one per line.
  function answers() {
    return checks.scriptedAnswers(selectedPass(), circles.map(({start, end, bpm}) => ({start, end, bpm})));
  }

  // ---- preview and run ----

  function clearPreview() {
    $('preview-section').hidden = true;
  }

  function clearResult() {
    $('result-section').hidden = true;
    $('download').hidden = true;
    $('chain').hidden = true;
    $('show-changes').hidden = true;
    $('save-times').hidden = true;
    $('download').removeAttribute('href');
    if (downloadUrl) forgetDownload(downloadUrl);
    downloadUrl = null;
    lastRun = null;
  }

  // The worker names a large output faster than the page can; a page opened
  // from a folder can only download what it named itself.
  function nameDownload(result) {
    if (location.protocol !== 'file:') return {url: result.outputUrl, owner: 'worker'};
    client.request('forget', {url: result.outputUrl}).catch(() => {});
    return {url: URL.createObjectURL(result.output), owner: 'page'};
  }

  function forgetDownload({url, owner}) {
    if (owner === 'page') URL.revokeObjectURL(url);
    // A worker that was stopped took its names with it.
    else client.request('forget', {url}).catch(() => {});
  }

  async function runTool(dryRun) {
    if (selectedPass() === '2') {
      const generation = openGeneration;
      await updateLimits();
      refresh();
      if (generation !== openGeneration || $('run').disabled) return;
    }
    const pass = selectedPass();
    // Circles left in the table belong to the speed pass alone: a midspin
    // run neither charts them nor accents their tiles.
    const circles = pass === '2' ? circlesShown() : [];
    const generation = openGeneration;
    task = dryRun ? 'preview' : 'run';
    // A run keeps the preview of the same answers beside its result, and a
    // preview the result of a run.
    if (dryRun) clearPreview();
    else clearResult();
    refresh();
    showProgress({phase: task, done: 0, total: level.facts.bytes});
    try {
      const request = {answers: answers(), dryRun, language, restoreBpm: pass === '2' && $('restore-bpm').checked};
      const result = await client.request('run', request, showProgress);
      if (generation !== openGeneration) return;
      const times = result.status === 0 ? TiletuneTimes.fromCore(result.times) : null;
      if (times) ranTimes = {times, circles, pass};
      if (dryRun) showPreview(result);
      else showResult(result, pass, circles, times);
      updatePlayer();
    } catch (error) {
      if (generation !== openGeneration) return;
      if (error instanceof Cancelled) {
        announce(words.cancelled);
        // The new worker has no level yet: give it this one again.
        task = null;
        openLevel(level.source, level.name);
        return;
      }
      showFailure(error);
    } finally {
      if (generation === openGeneration && task !== 'open') {
        task = null;
        hideProgress();
        refresh();
      }
    }
  }

  let previewChanges = null;
  let previewReport = null;

  // The changes of a dry run, or (`ofRun`) of the run whose result is shown.
  function showPreview(result, ofRun = false) {
    $('preview-section').hidden = false;
    $('preview-heading').dataset.text = ofRun ? 'changesHeading' : 'previewHeading';
    $('preview-heading').textContent = words[$('preview-heading').dataset.text];
    previewChanges = result.changes;
    previewReport = result.status === 0 ? result.report : null;
    $('preview-summary').dataset.err = result.err;
    renderPreview();
    changeTable.show(result.changes, words);
    $('save-csv').disabled = result.changes.count === 0;
    bringIntoView('preview-section', 'preview-heading',
                  result.status === 0 ? words.announcePreview(result.changes.count) : words.announceRefused);
  }

  function renderPreview() {
    if (!previewChanges) return;
    const summary = $('preview-summary');
    summary.classList.toggle('refusal', !previewReport);
    if (previewReport) summary.replaceChildren(...reportLines(previewReport));
    else summary.textContent = summary.dataset.err;
    $('preview-count').textContent = previewChanges.count ? words.changeCount(previewChanges.count) : words.previewNone;
  }

  const number = (value) => TiletuneChart.formatNumber(value, language);
  // A BPM the pass worked out, rounded as a person would say it.
  const rounded = (value) => TiletuneChart.formatNumber(value, language, 2);

  // What the run told, as the console tells it, line by line in the
  // page's language: a circle's line with the circle's colour, warnings and
  // notes set apart. Advice about a command-line option is advice about
  // the page's own control for it.
  function reportLines(report) {
    return report.map((told) => {
      const element = document.createElement('p');
      if (told.kind !== 'info') element.className = told.kind;
      if (told.kind === 'warning') element.setAttribute('role', 'note');
      if (told.circle > 0) {
        const swatch = document.createElement('span');
        swatch.className = 'swatch';
        swatch.style.background = colourOf(told.circle);
        element.append(swatch);
      }
      element.append(told.option === 'restore-bpm' ? words.restoreHint : checks.reportLine(told, language));
      return element;
    });
  }

  function showResult(result, pass, circles, times) {
    $('result-section').hidden = false;
    const failed = result.status !== 0 || !result.output;
    $('error').hidden = !failed;
    $('error').textContent = failed ? result.err : '';
    $('summary').textContent = failed ? '' : result.err;
    $('console-lines').hidden = failed;
    $('chart').hidden = true;
    $('file').setAttribute('aria-invalid', String(failed));
    // A failed run wrote nothing worth having: no download is offered.
    if (failed) {
      $('result-view').replaceChildren();
      bringIntoView('result-section', 'result-heading', words.announceRefused);
      return;
    }
    lastRun = {timeline: result.timeline, times, pass, circles, figures: result.figures, report: result.report,
               output: result.output, outputName: result.outputName, result};
    renderResult();
    downloadUrl = nameDownload(result);
    const link = $('download');
    link.href = downloadUrl.url;
    link.download = result.outputName;
    link.querySelector('code').textContent = result.outputName;
    link.hidden = false;
    $('chain').hidden = pass !== '1';
    $('save-timeline').hidden = !result.timeline;
    $('save-times').hidden = !times;
    $('show-changes').hidden = !result.changes || result.changes.count === 0;
    if (result.timeline) {
      $('chart').hidden = false;
      $('chart-circles').hidden = !circles.length;
      // After the speed pass, what a circle is for: every tile one beat.
      chartMode = times && pass === '2' ? 'ms' : 'bpm';
      showChartMode();
    }
    bringIntoView('result-section', 'result-heading', words.announceDone);
  }

  // A result or a preview just made: its heading at the top of the
  // window, on a phone too, with the keyboard's focus on it and its news
  // told to a screen reader.
  // It waits for the frame the section is first laid out in, so laying out
  // a large page and scrolling to it are not one long task.
  function bringIntoView(section, heading, news) {
    announce(`${$(heading).textContent}: ${news}`);
    requestAnimationFrame(() => setTimeout(() => {
      if ($(section).hidden) return;
      $(heading).focus({preventScroll: true});
      $(section).scrollIntoView({block: 'start'});
    }));
  }

  function renderResult() {
    if (!lastRun) return;
    $('result-view').replaceChildren(...reportLines(lastRun.report));
  }

  // The chart's series: the level's own BPM in grey, the BPM after the
  // pass over it, in each circle's colour on the circle's floors; the
  // floors where the level after a circle (or beyond the midspin tiles)
  // runs at another speed marked, and the stretches they begin.
  const BEFORE_COLOUR = '#b4bbc3', AFTER_COLOUR = '#1d2733', MARK_COLOUR = '#b3261e';

  const PAIR_COLOUR = '#e8710a';

  function chartData() {
    const {timeline, times, circles, figures} = lastRun;
    const changed = figures.midspin ? (figures.midspinAftermath ? [figures.midspinAftermath] : []) : figures.aftermaths;
    const stretches = changed.map((a) => ({from: a.floor, to: a.floor + a.floors - 1}));
    const common = {lastFloor: level.facts.tiles, circles, marks: stretches.map((st) => st.from), stretches,
                    words: chartWords()};
    if (chartMode === 'ms' && times) {
      // A value a tile: the floors are every floor. The tiles whose time
      // the pass changed beyond a circle in red; a midspin's pairs after
      // the midspin pass, whose time after it is unknown, at their time
      // before, in orange.
      const floors = Int32Array.from({length: times.count}, (_, f) => f);
      const pairs = times.after.ms.map((v, f) => (times.pair[f] ? times.before.ms[f] : NaN));
      return {...common, unit: 'ms', series: [
        {floors, values: times.before.ms, colour: BEFORE_COLOUR, width: 4},
        {floors, values: times.after.ms, colour: AFTER_COLOUR, width: 2},
        ...stretches.map((st) => ({floors, values: times.after.ms, colour: MARK_COLOUR, width: 3, from: st.from, to: st.to})),
        ...circles.map((circle) => ({floors, values: times.after.ms, colour: circle.colour, width: 3,
                                     from: circle.from, to: circle.to})),
        ...(times.pair.some((p) => p) ? [{floors, values: pairs, colour: PAIR_COLOUR, width: 3}] : []),
      ]};
    }
    return {...common, unit: 'BPM', series: [
      {floors: timeline.floor, values: timeline.before, colour: BEFORE_COLOUR, width: 4},
      {floors: timeline.floor, values: timeline.after, colour: AFTER_COLOUR, width: 2},
      ...circles.map((circle) => ({floors: timeline.floor, values: timeline.after, colour: circle.colour, width: 3,
                                   from: circle.from, to: circle.to})),
    ]};
  }

  // The chart in BPM or in each tile's time, as chartMode says; the view
  // of floors is kept when only the mode changes.
  function showChartMode(keepView = false) {
    if (!lastRun || !lastRun.timeline) return;
    const ms = chartMode === 'ms';
    $('chart-ms').hidden = !lastRun.times;
    $('chart-ms').setAttribute('aria-pressed', String(ms));
    $('chart-bpm').setAttribute('aria-pressed', String(!ms));
    $('chart-title').dataset.text = ms ? 'chartTitleMs' : 'chartTitle';
    $('chart-canvas').dataset.label = ms ? 'chartLabelMs' : 'chartLabel';
    $('chart-title').textContent = words[$('chart-title').dataset.text];
    $('chart-canvas').setAttribute('aria-label', words[$('chart-canvas').dataset.label]);
    const view = chart.view;
    chart.setData(chartData());
    if (keepView) chart.setView(view.from, view.to);
    drawChart();
  }

  function chartWords() {
    return {...words, locale: language};
  }

  // The chart in the page's words, with its legend.
  function drawChart() {
    if (!lastRun || !lastRun.timeline) return;
    chart.data.words = chartWords();
    chart.redraw();
    const item = (colour, text, className) => {
      const element = document.createElement('li');
      const swatch = document.createElement('span');
      swatch.className = `swatch ${className || ''}`;
      swatch.style.background = colour;
      element.append(swatch, text);
      return element;
    };
    const ms = chart.data.unit === 'ms';
    const items = [item(BEFORE_COLOUR, ms ? words.chartBeforeMs : words.chartBefore),
                   item(AFTER_COLOUR, ms ? words.chartAfterMs : words.chartAfter),
                   ...lastRun.circles.map((c, i) => item(c.colour, words.chartCircle(i + 1)))];
    if (chart.data.marks.length) items.push(item(MARK_COLOUR, ms ? words.chartChangedMs : words.chartChanged, 'mark'));
    if (ms && lastRun.times.pair.some((p) => p)) items.push(item(PAIR_COLOUR, words.chartPairMs));
    $('chart-legend').replaceChildren(...items);
  }

  // What the chart shows at a floor: the BPM, or the tile's time, before
  // and after the pass.
  function chartValue(floor) {
    if (lastRun && chartMode === 'ms' && lastRun.times) {
      const {times} = lastRun;
      if (floor >= times.count) return null;
      return {before: times.before.ms[floor], after: times.pair[floor] ? NaN : times.after.ms[floor]};
    }
    const timeline = lastRun && lastRun.timeline;
    if (!timeline) return null;
    const at = TiletuneChart.lastAtOrBefore(timeline.floor, floor);
    return at < 0 ? null : {before: timeline.before[at], after: timeline.after[at]};
  }

  async function saveCsv(request, name) {
    const {csv} = await client.request(request, {});
    const url = URL.createObjectURL(csv);
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // After a midspin pass, its output becomes the level, ready for circles.
  function chainSpeedPass() {
    if (!lastRun) return;
    const {output, outputName} = lastRun;
    document.querySelector('input[name="pass"][value="2"]').checked = true;
    openLevel(output, outputName);
    $('circle-section').scrollIntoView({block: 'start'});
  }

  // ---- playing the level ----

  // Tiles played before a circle's first, to come into it at the level's
  // pace.
  const LEAD_IN = 4;
  let playedTimes = null;

  // The times to play: the last preview's or run's of the answers as they
  // stand, else the level's own; a circle's first tile is accented.
  function updatePlayer() {
    const source = ranTimes || (surveyed && surveyed.times ? {times: surveyed.times, circles: []} : null);
    $('player').hidden = !source || !level || Boolean(level.facts.error);
    if (!source) {
      if (playedTimes) player.setTimes(null, []);
      playedTimes = null;
      return;
    }
    if (source.times !== playedTimes) {
      playedTimes = source.times;
      player.setTimes(source.times, source.circles.filter((c) => c.to >= c.from).map((c) => c.from));
      // Only a run has an "after"; the level alone plays as it is.
      setPlaySide(ranTimes ? 'after' : 'before');
    }
    $('play-after').disabled = !ranTimes;
    fillPlayFrom(playableCircles());
    showPlayerStatus(-1, false);
  }

  // The circles Play offers: the run's, else the table's as they stand, so
  // that a stretch is heard as the level plays it before its BPM is chosen.
  function playableCircles() {
    if (ranTimes) return ranTimes.circles;
    return selectedPass() === '2' ? circlesShown() : [];
  }

  function fillPlayFrom(shownCircles) {
    const select = $('play-from');
    const kept = select.value;
    const options = [['start', words.playFromStart], ['floor', words.playFromFloor],
                     ...shownCircles.map((c, i) => [`circle-${i}`, words.playFromCircle(i + 1, LEAD_IN)])
                       .filter((_, i) => shownCircles[i].to >= shownCircles[i].from)];
    select.replaceChildren(...options.map(([value, text]) => {
      const option = document.createElement('option');
      option.value = value;
      option.textContent = text;
      return option;
    }));
    select.value = options.some(([value]) => value === kept) ? kept : 'start';
    $('play-floor-field').hidden = select.value !== 'floor';
  }

  function setPlaySide(side) {
    player.setSide(side);
    $('play-before').setAttribute('aria-pressed', String(side === 'before'));
    $('play-after').setAttribute('aria-pressed', String(side === 'after'));
  }

  // Play from what the choice says: the start, a floor (the field, else
  // the keyboard's tile), or a circle with a few tiles before it, to the
  // tile after its last so that tile's beat is heard too.
  function playChosen() {
    if (!player.ready) return;
    const last = player.times.count - 1;
    const choice = $('play-from').value;
    if (choice === 'floor') {
      const typed = wholeNumber($('play-floor').value);
      player.play(typed !== null ? typed : Math.max(0, pathView.focus), last);
    } else if (choice.startsWith('circle-')) {
      const circle = playableCircles()[Number(choice.slice(7))];
      if (!circle) return player.play(0, last);
      player.play(Math.max(0, circle.from - LEAD_IN), Math.min(last, circle.to + 1));
    } else {
      player.play(0, last);
    }
  }

  function playOrPause() {
    if (player.state === 'stopped') playChosen();
    else player.toggle();
  }

  function showPlayerStatus(floor, unknown) {
    const parts = [];
    if (floor >= 0 && player.ready) {
      const seconds = player.axis(player.side).at[floor] / 1000;
      parts.push(words.playerAt(floor, TiletuneChart.formatNumber(seconds, language, 2)));
      if (unknown) parts.push(words.playerUnknown);
    } else if (!ranTimes) {
      parts.push(words.playerBeforeRun);
    }
    const other = playedTimes ? playedTimes.otherTimedTiles : 0;
    if (other > 0) parts.push(words.playerOtherTimed(other));
    $('player-status').textContent = parts.join(' ');
    $('player-status').classList.toggle('unknown', unknown);
  }

  const player = new TiletunePlayer.Player({
    onFloor: (floor, unknown) => {
      pathView.setMarker(floor, unknown);
      chart.setPlayed(floor);
      showPlayerStatus(floor, unknown);
    },
    onState: (state) => {
      const playing = state === 'playing';
      $('play-text').dataset.text = playing ? 'pause' : 'play';
      $('play-text').textContent = words[$('play-text').dataset.text];
      $('play').querySelector('.play-icon').textContent = playing ? '❚❚' : '▶';
    },
  });

  // ---- circle sets: saved, loaded, and as the command line ----

  const CIRCLE_SET_KIND = 'tiletune circles';

  function saveCircleSet() {
    const set = {kind: CIRCLE_SET_KIND, version: 1, level: level ? level.name : '',
                 restoreBpm: $('restore-bpm').checked,
                 circles: circles.map(({start, end, bpm}) => ({start: start.trim(), end: end.trim(), bpm: bpm.trim()}))};
    const base = level ? level.name.replace(/\.[^.]*$/, '') : 'level';
    const url = URL.createObjectURL(new Blob([JSON.stringify(set, null, 1) + '\n'], {type: 'application/json'}));
    const link = document.createElement('a');
    link.href = url;
    link.download = `${base}.circles.json`;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // A set read back as it was saved: its circles replace the table's, one
  // step to undo; anything else is refused and the table left alone.
  async function loadCircleSet(file) {
    let set = null;
    try {
      set = JSON.parse(await file.text());
    } catch { /* refused below */ }
    const text = (v) => typeof v === 'string' || (typeof v === 'number' && Number.isFinite(v));
    const fits = set && set.kind === CIRCLE_SET_KIND && Array.isArray(set.circles) &&
                 set.circles.every((c) => c && text(c.start) && text(c.end) && text(c.bpm));
    if (!fits) {
      tellCircleSet('circlesRefused', file.name);
      return;
    }
    changeCircles(() => {
      circles = set.circles.map((c) => ({...newCircle(), start: String(c.start), end: String(c.end), bpm: String(c.bpm)}));
      selected = circles.length - 1;
    });
    $('restore-bpm').checked = set.restoreBpm === true;
    if (selectedPass() !== '2') {
      document.querySelector('input[name="pass"][value="2"]').checked = true;
      passChanged();
    }
    tellCircleSet('circlesLoaded', circles.length, file.name);
  }

  // The command that runs these circles on this level, as the console
  // takes them; quoted where a shell would split or change the name.
  function circleCommand() {
    const quote = (text) => (/^[\w.,@+=:\/-]+$/.test(text) ? text : `"${text.replace(/(["\\$`])/g, '\\$1')}"`);
    const parts = ['tiletune'];
    if (language === 'en') parts.push('--lang', 'en');
    for (const c of circles) parts.push('--circle', `${c.start.trim()}-${c.end.trim()}@${c.bpm.trim()}`);
    if ($('restore-bpm').checked) parts.push('--restore-bpm');
    parts.push(quote(level ? level.name : 'level.adofai'));
    return parts.join(' ');
  }

  // Shown at once, to copy by hand where the browser keeps the clipboard
  // to itself (a page from a folder may not have it).
  async function copyCommand() {
    const command = circleCommand();
    $('command').textContent = command;
    $('command').hidden = false;
    tellCircleSet('commandShown');
    getSelection().selectAllChildren($('command'));
    try {
      await navigator.clipboard.writeText(command);
      // The circles may have changed while the browser copied.
      if ($('command').textContent === command) tellCircleSet('commandCopied');
    } catch { /* selected, to copy by hand */ }
  }

  // What became of the last save, load or copy of the circles, kept as
  // its words' name and values so that it is told again in another
  // language.
  let circleSetNote = null;
  function tellCircleSet(key, ...values) {
    circleSetNote = key ? {key, values} : null;
    const said = circleSetNote ? words[key] : '';
    $('circle-set-message').textContent = typeof said === 'function' ? said(...values) : said;
  }

  // ---- language ----

  function applyLanguage(next) {
    language = next;
    words = TiletuneStrings[next];
    document.documentElement.lang = next;
    for (const element of document.querySelectorAll('[data-text]')) {
      element.textContent = words[element.dataset.text];
    }
    for (const element of document.querySelectorAll('[data-label]')) {
      element.setAttribute('aria-label', words[element.dataset.label]);
      element.title = words[element.dataset.label];
    }
    for (const button of document.querySelectorAll('[data-language]')) {
      button.setAttribute('aria-pressed', String(button.dataset.language === next));
    }
    try { localStorage.setItem('tiletune-language', next); } catch { /* a folder may forbid storage */ }
    renumber();
    showRange();
    showNextPick();
    if (level) $('level-name').textContent = `${level.name} · ${level.facts.bytes} ${words.bytes}`;
    if (shownProgress) showProgress(shownProgress);
    if (previewChanges && !$('preview-section').hidden) {
      renderPreview();
      changeTable.show(previewChanges, words);
    }
    renderResult();
    showChartMode(true);
    if (level) updatePlayer();
    if (circleSetNote) tellCircleSet(circleSetNote.key, ...circleSetNote.values);
    if (level && level.facts.error && task === null) retellRefusal();
    refresh();
  }

  // ---- wiring ----

  const tip = $('path-tip');
  const pathView = new TiletunePathView.PathView($('path'), {
    onPick: pickFloor,
    onRange: pickRange,
    onChoose: chooseFloor,
    onMoveEnd: moveEnd,
    selectedCircle: () => selected,
    picking: () => $('pick-drag').getAttribute('aria-pressed') === 'true',
    onWheelHint: () => TiletuneGestures.flashHint($('path-wheel-hint')),
    onFocusFloor: (floor) => {
      announce(`${words.floor} ${floor}${level.layout.midspin[floor] ? ` (${words.midspin})` : ''}`);
      if ($('play-from').value === 'floor') $('play-floor').value = String(floor);
    },
    onHover: (floors, x, y) => {
      if (!floors.length) {
        tip.hidden = true;
        return;
      }
      const frame = tip.parentElement.getBoundingClientRect();
      const names = floors.slice(0, 4).map((f) => `${f}${level.layout.midspin[f] ? ` (${words.midspin})` : ''}`);
      tip.textContent = `${words.floor} ${names.join(', ')}`;
      tip.style.left = `${Math.min(x - frame.left + 12, frame.width - 120)}px`;
      tip.style.top = `${Math.max(0, y - frame.top - 30)}px`;
      tip.hidden = false;
    },
  });
  const changeTable = new TiletuneChangeTable.ChangeTable($('changes'));
  changeTable.circleColour = colourOf;
  changeTable.formatNumber = (value) => number(value);

  const chartTip = $('chart-tip');
  const chart = new TiletuneChart.Chart($('chart-canvas'), {
    onHover: (floor, x, y) => {
      pathView.light(floor);
      if (floor < 0 || !lastRun) {
        chartTip.hidden = true;
        return;
      }
      const value = chartValue(floor);
      const frame = chartTip.parentElement.getBoundingClientRect();
      const ms = chartMode === 'ms' && lastRun.times;
      const bpm = (v) => (v === v ? TiletuneChart.formatNumber(v, language, ms ? 3 : 2) : words.unknownBpm);
      chartTip.textContent = value === null ? `${words.floor} ${floor}`
        : (ms ? words.chartPointMs : words.chartPoint)(floor, bpm(value.before),
                                                       value.after === value.before ? null : bpm(value.after));
      chartTip.style.left = `${Math.min(x - frame.left + 12, frame.width - 200)}px`;
      chartTip.style.top = `${Math.max(0, y - frame.top - 30)}px`;
      chartTip.hidden = false;
    },
    onPick: (floor) => showFloor(floor),
    onWheelHint: () => TiletuneGestures.flashHint($('chart-wheel-hint')),
  });

  // A floor named elsewhere (a preview row, a chart point) shown on the path.
  function showFloor(floor) {
    if (!pathView.goTo(floor)) return;
    pathView.light(floor);
    $('path').scrollIntoView({block: 'nearest', behavior: 'smooth'});
  }

  const rowFloor = (event) => {
    const row = event.target.closest('.rows .row');
    return row ? Number(row.dataset.floor) : -1;
  };
  $('changes').addEventListener('pointerover', (event) => pathView.light(rowFloor(event)));
  $('changes').addEventListener('pointerleave', () => pathView.light(-1));
  $('changes').addEventListener('click', (event) => {
    const floor = rowFloor(event);
    if (floor >= 0) showFloor(floor);
  });

  // Going to a floor: the field, Ctrl+G to reach it from anywhere.
  function goToTyped() {
    const text = $('goto').value.trim();
    if (text === '' || !level || level.facts.error) {
      $('goto-message').textContent = '';
      $('goto').removeAttribute('aria-invalid');
      return;
    }
    const floor = wholeNumber(text);
    const ok = floor !== null && pathView.goTo(floor);
    $('goto-message').textContent = ok ? '' : words.gotoOutside(level.facts.tiles);
    $('goto').setAttribute('aria-invalid', String(!ok));
    if (ok) pathView.light(floor);
  }
  $('goto').addEventListener('input', goToTyped);
  $('goto').addEventListener('keydown', (event) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    goToTyped();
  });
  document.addEventListener('keydown', (event) => {
    if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'g' && !$('path-section').hidden) {
      event.preventDefault();
      $('goto').focus();
      $('goto').select();
    } else if (event.key === 'Escape') {
      $('floor-choice').hidden = true;
      player.stop();
    } else if (event.key === ' ' && !event.ctrlKey && !event.metaKey && !event.altKey && !$('player').hidden &&
               !event.target.closest('input, select, textarea, button, a, summary, label, [contenteditable]')) {
      // Space plays and pauses, but never where it types or presses.
      event.preventDefault();
      playOrPause();
    } else if ((event.ctrlKey || event.metaKey) && !event.altKey && event.target !== $('goto') &&
               (event.key.toLowerCase() === 'z' || event.key.toLowerCase() === 'y')) {
      // The circles' own undo, in their fields too: what was typed there is
      // a change to the circles like any other.
      if (selectedPass() !== '2' && !history.undo.length && !history.redo.length) return;
      event.preventDefault();
      undoCircles(event.key.toLowerCase() === 'z' && !event.shiftKey);
    }
  });
  // The menu of stacked tiles goes with a press anywhere else.
  document.addEventListener('pointerdown', (event) => {
    if (!event.target.closest('#floor-choice')) $('floor-choice').hidden = true;
  }, true);
  $('chart-circles').addEventListener('click', () => chart.showCircles());
  for (const [id, mode] of [['chart-ms', 'ms'], ['chart-bpm', 'bpm']]) {
    $(id).addEventListener('click', () => {
      chartMode = mode;
      showChartMode(true);
    });
  }
  $('play').addEventListener('click', playOrPause);
  $('stop').addEventListener('click', () => player.stop());
  $('play-before').addEventListener('click', () => setPlaySide('before'));
  $('play-after').addEventListener('click', () => setPlaySide('after'));
  $('tempo').addEventListener('change', () => player.setTempo(Number($('tempo').value)));
  $('play-from').addEventListener('change', () => {
    $('play-floor-field').hidden = $('play-from').value !== 'floor';
    if ($('play-from').value === 'floor' && $('play-floor').value === '' && pathView.focus >= 0) {
      $('play-floor').value = String(pathView.focus);
    }
  });
  $('save-circles').addEventListener('click', saveCircleSet);
  $('load-circles').addEventListener('change', (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (file) loadCircleSet(file);
  });
  $('copy-command').addEventListener('click', copyCommand);
  $('show-changes').addEventListener('click', () => {
    if (!lastRun) return;
    showPreview(lastRun.result, true);
  });
  $('chart-whole').addEventListener('click', () => chart.showWhole());

  $('file').addEventListener('change', (event) => {
    const file = event.target.files[0];
    // Emptied at once, so that the same file chosen again (changed on
    // disk, or after a cancelled load) is a change and is read again.
    event.target.value = '';
    if (file) openLevel(file, file.name);
  });
  const drop = $('drop');
  drop.addEventListener('dragover', (event) => { event.preventDefault(); drop.classList.add('over'); });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    const file = event.dataTransfer.files[0];
    if (file) openLevel(file, file.name);
  });
  for (const radio of document.querySelectorAll('input[name="pass"]')) radio.addEventListener('change', passChanged);
  $('restore-bpm').addEventListener('change', answersChanged);
  $('add-circle').addEventListener('click', () => addCircle().querySelector('.start').focus());
  $('undo').addEventListener('click', () => undoCircles(true));
  $('redo').addEventListener('click', () => undoCircles(false));
  $('preview').addEventListener('click', () => runTool(true));
  $('run').addEventListener('click', () => runTool(false));
  $('cancel').addEventListener('click', () => {
    if (!client.busy) return;
    if (task === 'open') {
      ++openGeneration;
      client.restart();
      task = null;
      level = null;
      hideProgress();
      announce(words.cancelled);
      refresh();
    } else {
      client.restart();
    }
  });
  $('save-csv').addEventListener('click', () => saveCsv('csv', 'changes.csv'));
  $('save-timeline').addEventListener('click', () => saveCsv('timelineCsv', 'timeline.csv'));
  $('save-times').addEventListener('click', () => saveCsv('timesCsv', 'times.csv'));
  $('chain').addEventListener('click', chainSpeedPass);
  $('zoom-in').addEventListener('click', () => pathView.zoomBy(1.6));
  $('zoom-out').addEventListener('click', () => pathView.zoomBy(1 / 1.6));
  $('zoom-fit').addEventListener('click', () => pathView.fit());
  $('pick-drag').addEventListener('click', () => {
    const on = $('pick-drag').getAttribute('aria-pressed') !== 'true';
    $('pick-drag').setAttribute('aria-pressed', String(on));
    if (on && selectedPass() !== '2') {
      document.querySelector('input[name="pass"][value="2"]').checked = true;
      passChanged();
    }
  });
  for (const button of document.querySelectorAll('[data-language]')) {
    button.addEventListener('click', () => applyLanguage(button.dataset.language));
  }
  // For tests, and for anyone scripting the page.
  window.tiletune = {
    tilePoint: (floor) => pathView.tilePoint(floor),
    chartFloors: () => chart.floorsInView(),
    // The times played and charted, as the core gave them.
    times: () => playedTimes,
    player: () => ({state: player.state, side: player.side, tempo: player.tempo, floor: player.shown,
                    range: {...player.range}}),
    chartColumns: () => {
      const prepared = chart.prepare();
      return prepared ? {unit: chart.data.unit, view: {...chart.view},
                         series: prepared.drawn.map(({series, low, high}) => ({colour: series.colour, from: series.from,
                                                                               to: series.to, low: [...low], high: [...high]}))}
        : null;
    },
    chartValue: (floor) => chartValue(floor),
    // Every answer checked, a circle's smallest BPM included.
    answersChecked: () => !level || level.facts.error !== '' || selectedPass() !== '2' || limitsKnown(),
  };

  let saved = null;
  try { saved = localStorage.getItem('tiletune-language'); } catch { /* no storage */ }
  applyLanguage(saved === 'en' ? 'en' : 'ko');
})();
