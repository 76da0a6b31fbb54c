'use strict';
// The page: it collects a level and the answers to the tool's questions,
// hands both to a run of the tool itself (the WebAssembly module), and
// shows what the run said and wrote. Every rule about levels and answers
// belongs to the module; this file only presents.
(() => {
  const $ = (id) => document.getElementById(id);
  const circleRows = () => [...document.querySelectorAll('#circles tbody tr')];
  const QUESTIONS = {start: '시작타일은', end: '끝타일은', bpm: '브픔은'};

  let tool = null;         // the module, once loaded
  let level = null;        // the module's Level for the chosen file
  let levelBytes = null;
  let downloadUrl = null;
  const ready = createTiletune().then((module) => { tool = module; });

  function selectedPass() {
    return document.querySelector('input[name="pass"]:checked').value;
  }

  function clearResult() {
    $('result-section').hidden = true;
    $('download').hidden = true;
    $('download').removeAttribute('href');
    if (downloadUrl) URL.revokeObjectURL(downloadUrl);
    downloadUrl = null;
  }

  async function openFile(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    await ready;
    if (level) level.delete();
    level = new tool.Level(file.name, bytes);
    levelBytes = bytes;
    const facts = level.facts();
    $('level-name').textContent = file.name;
    $('fact-tiles').textContent = facts.tiles;
    $('fact-midspins').textContent = facts.midspins;
    $('fact-range').textContent = facts.lastCircleFloor >= 1
      ? `1 – ${facts.lastCircleFloor}` : '없음 (none)';
    const warnings = $('warnings');
    const notes = [facts.error, ...facts.warnings.split('\n')].filter(Boolean);
    warnings.replaceChildren(...notes.map((text) => {
      const item = document.createElement('li');
      item.textContent = text;
      return item;
    }));
    // A path the tool cannot read has no tiles to count.
    $('facts').hidden = facts.error !== '';
    $('level-info').hidden = false;
    clearResult();
    circleRows().forEach(checkRow);
    refresh();
  }

  // Each answer is checked by the tool's own rules as it is typed.
  function checkField(row, question) {
    const input = row.querySelector('.' + question);
    const message = input.nextElementSibling;
    const text = input.value.trim();
    let refusal = '';
    if (text !== '' && level) refusal = level.checkAnswer(question, text);
    message.textContent = refusal;
    input.classList.toggle('invalid', refusal !== '');
    return text !== '' && refusal === '';
  }

  function checkRow(row) {
    return Object.keys(QUESTIONS).map((q) => checkField(row, q)).every(Boolean);
  }

  function renumber() {
    circleRows().forEach((row, index) => {
      const n = index + 1;
      row.querySelector('.number').textContent = `${n}번째 마법진`;
      for (const [q, words] of Object.entries(QUESTIONS)) {
        row.querySelector('.' + q).setAttribute('aria-label', `${n}번째 마법진의 ${words}? : `);
      }
    });
    $('circle-count').textContent = circleRows().length;
  }

  function addCircle() {
    const row = $('circle-row').content.firstElementChild.cloneNode(true);
    row.addEventListener('input', () => { checkRow(row); clearResult(); refresh(); });
    row.querySelector('.remove').addEventListener('click', () => {
      row.remove();
      renumber();
      clearResult();
      refresh();
    });
    $('circles').tBodies[0].append(row);
    renumber();
    refresh();
    return row;
  }

  function refresh() {
    const speed = selectedPass() === '2';
    $('circle-section').hidden = !speed;
    let ready = level !== null;
    let note = level ? '' : '레벨 파일을 고르세요. (Choose a level file.)';
    const countRefusal = level ? level.checkAnswer('count', String(circleRows().length)) : '';
    $('count-message').textContent = countRefusal;
    if (ready && speed && (countRefusal !== '' || !circleRows().map(checkRow).every(Boolean))) {
      ready = false;
      note = '마법진을 확인하세요. (Check the circles.)';
    }
    $('run').disabled = !ready;
    $('run-note').textContent = note;
  }

  // The answers in the order the tool asks for them, one per line.
  function answers() {
    if (selectedPass() === '1') return '1\n';
    const rows = circleRows();
    let text = `2\n${rows.length}\n`;
    for (const row of rows) {
      for (const q of Object.keys(QUESTIONS)) text += row.querySelector('.' + q).value.trim() + '\n';
    }
    return text;
  }

  function run() {
    clearResult();
    const pass = selectedPass();
    const result = level.run(answers());
    $('result-section').hidden = false;
    const failed = result.status !== 0;
    $('error').hidden = !failed;
    $('error').textContent = failed ? result.err : '';
    $('summary').hidden = failed;
    $('summary').textContent = failed ? '' : result.err;
    $('chart').hidden = true;
    // A failed run wrote nothing worth having: no download is offered.
    if (failed || !result.output) return;
    if (pass === '2') {
      const events = TiletuneChart.writtenBpmEvents(levelBytes, result.output);
      TiletuneChart.draw($('chart'), events, Number($('fact-tiles').textContent));
      $('chart').hidden = false;
    }
    downloadUrl = URL.createObjectURL(new Blob([result.output], {type: 'application/octet-stream'}));
    const link = $('download');
    link.href = downloadUrl;
    link.download = result.outputName;
    link.querySelector('code').textContent = result.outputName;
    link.hidden = false;
  }

  $('file').addEventListener('change', (event) => {
    if (event.target.files.length) openFile(event.target.files[0]);
  });
  const drop = $('drop');
  drop.addEventListener('dragover', (event) => { event.preventDefault(); drop.classList.add('over'); });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    if (event.dataTransfer.files.length) openFile(event.dataTransfer.files[0]);
  });
  for (const radio of document.querySelectorAll('input[name="pass"]')) {
    radio.addEventListener('change', () => { clearResult(); refresh(); });
  }
  $('add-circle').addEventListener('click', () => addCircle().querySelector('input').focus());
  $('run').addEventListener('click', run);
  ready.then(refresh);
  refresh();
})();
