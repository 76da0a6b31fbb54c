'use strict';
// The preview's table of changes: one row a change, from the typed columns
// of a dry run. Only the rows in view exist as elements, so a million
// changes scroll as lightly as ten. A value that is a number shows as a
// person writes it (128.5, not 128.500000); the CSV keeps the file's text.
const TiletuneChangeTable = (() => {
  const ROW_HEIGHT = 26;
  const decoder = new TextDecoder();

  class ChangeTable {
    // `box` scrolls; its first child is the header row, its second the body.
    constructor(box) {
      this.box = box;
      this.body = box.querySelector('.rows');
      this.changes = null;
      this.words = null;
      box.addEventListener('scroll', () => this.render());
      new ResizeObserver(() => this.render()).observe(box);
    }

    show(changes, words) {
      this.changes = changes;
      this.words = words;
      this.box.scrollTop = 0;
      this.body.style.height = `${changes.count * ROW_HEIGHT}px`;
      this.box.setAttribute('aria-rowcount', String(changes.count + 1));
      this.render();
    }

    // The fields of change i, as the CSV holds them; `restore` marks the
    // event that ends a circle at the level's own BPM.
    fields(i) {
      const c = this.changes;
      const moved = c.kind[i] === 0;
      const start = i === 0 ? 0 : c.valueEnd[i - 1];
      return {
        moved,
        floor: String(c.floor[i]),
        newFloor: moved ? String(c.newFloor[i]) : '',
        type: c.types[c.type[i]],
        value: decoder.decode(c.values.subarray(start, c.valueEnd[i])),
        circle: c.circle[i] ? String(c.circle[i]) : '',
        restore: c.restore[i] === 1,
      };
    }

    render() {
      if (!this.changes) return;
      const first = Math.floor(this.box.scrollTop / ROW_HEIGHT);
      const shown = Math.ceil(this.box.clientHeight / ROW_HEIGHT) + 2;
      const last = Math.min(this.changes.count, first + shown);
      const rows = [];
      for (let i = first; i < last; ++i) {
        const f = this.fields(i);
        const row = document.createElement('div');
        row.className = 'row';
        row.setAttribute('role', 'row');
        row.setAttribute('aria-rowindex', String(i + 2));
        row.style.top = `${i * ROW_HEIGHT}px`;
        // The floor the change lands on, for lighting its tile.
        row.dataset.floor = f.moved ? f.newFloor : f.floor;
        const cells = [f.moved ? this.words.moved : this.words.inserted, f.floor, f.newFloor, f.type,
                       this.shownValue(f.value), f.circle, f.restore ? this.words.restoreMark : ''];
        for (const text of cells) {
          const cell = document.createElement('span');
          cell.setAttribute('role', 'cell');
          cell.textContent = text;
          row.append(cell);
        }
        if (f.circle) row.style.setProperty('--circle', this.colourOf(Number(f.circle)));
        if (f.restore) row.classList.add('restore');
        rows.push(row);
      }
      this.body.replaceChildren(...rows);
    }

    shownValue(text) {
      const number = /^-?\d+(\.\d+)?$/.test(text) ? Number(text) : NaN;
      return Number.isFinite(number) && this.formatNumber ? this.formatNumber(number) : text;
    }

    colourOf(number) {
      return this.circleColour ? this.circleColour(number) : 'transparent';
    }
  }

  return {ChangeTable, ROW_HEIGHT};
})();
