// The index page's search and sort, and the arrow keys of a picture's page. No libraries.
'use strict';
(function () {
  const fieldsOf = (figure) =>
    Array.from(figure.attributes).filter((a) => /^data-f\d+$/.test(a.name)).map((a) => a.value);

  function setUpIndex() {
    const form = document.querySelector('form.tools');
    const grid = document.querySelector('main.grid');
    if (!form || !grid) return;
    const figures = Array.from(grid.querySelectorAll('figure'));
    const texts = new Map(figures.map((f) => [f, fieldsOf(f).join('\n').toLocaleLowerCase()]));
    const search = document.getElementById('search');
    const sort = document.getElementById('sort');
    const count = document.getElementById('count');
    const total = count.dataset.total;
    form.hidden = false;
    form.addEventListener('submit', (e) => e.preventDefault());
    search.addEventListener('input', () => {
      const words = search.value.toLocaleLowerCase().split(/\s+/).filter((w) => w);
      let shown = 0;
      for (const f of figures) {
        f.hidden = !words.every((w) => texts.get(f).includes(w));
        if (!f.hidden) shown++;
      }
      count.textContent = words.length ? 'Показано: ' + shown + ' из ' + total : 'Изображений: ' + total;
    });
    const collator = new Intl.Collator('ru', { numeric: true, sensitivity: 'base' });
    // Dates as the catalogue writes them (dd.mm.yyyy) sort by the day they name.
    const sortKey = (text) => {
      const d = /^(\d{1,2})\.(\d{1,2})\.(\d{4})(.*)$/s.exec(text);
      return d ? d[3] + d[2].padStart(2, '0') + d[1].padStart(2, '0') + d[4] : text;
    };
    sort.addEventListener('change', () => {
      const key = sort.value;
      const order = (f) => Number(f.dataset.order);
      const value = (f) => sortKey(f.getAttribute('data-f' + key) || '');
      const sorted = figures.slice().sort((a, b) => {
        if (key !== '') {
          const c = collator.compare(value(a), value(b));
          if (c !== 0) return c;
        }
        return order(a) - order(b);
      });
      for (const f of sorted) grid.appendChild(f);
    });
  }

  function setUpPicture() {
    document.addEventListener('keydown', (e) => {
      if (e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;
      const rel = { ArrowLeft: 'prev', ArrowRight: 'next', Escape: 'up' }[e.key];
      const link = rel && document.querySelector('nav a[rel="' + rel + '"]');
      if (link) {
        e.preventDefault();
        window.location.href = link.href;
      }
    });
  }

  if (document.body.classList.contains('index')) setUpIndex();
  else setUpPicture();
})();
