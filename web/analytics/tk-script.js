// The analytics vendor's tracker as this build expects it byte for byte: the index page pins
// its digest. It exposes window.tallykit.track(type, record) and leaves the visitor and session
// ids in local storage for the request layer's analytics headers.
(function () {
  var script = document.currentScript;
  var site = script && script.getAttribute('data-site');
  var base = script && script.getAttribute('data-collect-base');
  var store = window.localStorage;
  function id(prefix) {
    var bytes = new Uint8Array(12);
    crypto.getRandomValues(bytes);
    return prefix + Array.prototype.map.call(bytes, function (b) { return ('0' + b.toString(16)).slice(-2); }).join('');
  }
  try {
    if (!/^v_[A-Za-z0-9]{6,64}$/.test(store.getItem('tk_vid') || '')) store.setItem('tk_vid', id('v_'));
    var session = null;
    try { session = JSON.parse(store.getItem('tk_sid') || 'null'); } catch (e) { session = null; }
    if (!session || !/^s_[A-Za-z0-9]{6,64}$/.test(session.id || '')) store.setItem('tk_sid', JSON.stringify({ id: id('s_'), started: Date.now() }));
  } catch (e) {}
  window.tallykit = {
    site: site,
    events: [],
    track: function (type, record) {
      this.events.push({ type: type, record: record });
      if (!base) return;
      try {
        navigator.sendBeacon(base + '/e', JSON.stringify({ site: site, type: type, record: record }));
      } catch (e) {}
    },
  };
})();
