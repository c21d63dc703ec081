'use strict';
// The guest's view of a Palvo match. The game runs in palvo-web; this page
// shows what it is told and sends the guest's taps. Every text of a player
// goes in as text (textContent), never as markup.
(() => {
  const T = {
    ja: {
      nameLabel: 'お名前', join: '参加', send: '送信', start: '開始', next: '次のゲーム',
      defaultName: 'ゲスト', you: 'あなた', online: '接続中', offline: '切断',
      enterName: '名前を入れて「参加」を押してください', connecting: 'ホストに接続しています…',
      pressStart: '「開始」でゲームが始まります', waitStart: '相手がゲームを始めるのを待っています',
      yourTurn: 'あなたの番です', theirTurn: n => `${n}さんの番です`,
      win: 'あなたの勝ち！', loss: n => `${n}さんの勝ち`, draw: '引き分け',
      ready: n => `${n}さん：リーチ！`, connected: n => `${n}さんと接続しました`,
      notYourTurn: 'あなたの番ではありません', used: 'すでに使われています',
      chatLimit: 'メッセージが速すぎます。少し待ってください',
      busy: 'このゲームは別の人がプレイ中です。', replaced: 'このゲームは別の画面で開かれています。',
      ended: 'ゲームは終わりました。ホストとの接続が切れました。',
      gone: 'ホストに接続できません。再接続しています…', chatPlaceholder: 'メッセージ',
      errors: { line: '回線エラー', send: '送信エラー', receive: '受信エラー', connect: '接続エラー',
        disconnect: '切断エラー' },
    },
    en: {
      nameLabel: 'Your name', join: 'Join', send: 'Send', start: 'Start', next: 'Next game',
      defaultName: 'Guest', you: 'You', online: 'Connected', offline: 'Offline',
      enterName: 'Enter your name and press Join', connecting: 'Connecting to the host…',
      pressStart: 'Press Start to begin the game', waitStart: 'Waiting for the next game',
      yourTurn: 'Your turn', theirTurn: n => `${n}'s turn`,
      win: 'You win!', loss: n => `${n} wins`, draw: 'Draw',
      ready: n => `${n}: one to go! (Palvo !!)`, connected: n => `Connected to ${n}`,
      notYourTurn: 'It is not your turn', used: 'That number is already used',
      chatLimit: 'Too many messages; wait a moment',
      busy: 'Someone else is playing this game.', replaced: 'This game was opened in another window.',
      ended: 'The game is over: the host has left.',
      gone: 'Cannot reach the host; trying again…', chatPlaceholder: 'Message',
      errors: { line: 'Line error', send: 'Send error', receive: 'Receive error',
        connect: 'Could not connect to the host', disconnect: 'Disconnected by an error' },
    },
  };
  const lang = /^ja\b/i.test(navigator.language || '') ? 'ja' : 'en';
  const t = T[lang];
  document.documentElement.lang = lang;
  const $ = id => document.getElementById(id);
  for (const el of document.querySelectorAll('[data-t]')) el.textContent = t[el.dataset.t];
  $('chatText').placeholder = t.chatPlaceholder;

  const token = location.pathname.split('/')[1] || '';
  const sessionKey = 'palvo.session.' + token;
  let ws = null, state = null, retries = 0, stopped = false, timer = 0, pongWait = 0;
  let pending = -1;  // the cell tapped, until the state answers

  const cells = [];
  for (let i = 0; i < 25; i++) {
    const b = document.createElement('button');
    b.className = 'cell';
    b.type = 'button';
    b.addEventListener('click', () => tap(i));
    $('card').appendChild(b);
    cells.push(b);
  }

  function send(message) {
    if (ws && ws.readyState === WebSocket.OPEN) { ws.send(JSON.stringify(message)); return true; }
    return false;
  }

  function tap(i) {
    if (!state || !state.myTurn || state.gameOver || state.marks[i] !== 0 || pending >= 0) return;
    if (send({ type: 'pick', cell: i })) { pending = i; render(); }
  }

  function overlay(text) {
    $('overlayText').textContent = text;
    $('overlay').hidden = !text;
  }

  function render() {
    const s = state;
    const online = !!(ws && ws.readyState === WebSocket.OPEN && s && s.connected);
    $('link').textContent = online ? t.online : t.offline;
    $('link').className = 'pill ' + (online ? 'on' : 'off');
    if (!s) return;
    $('join').hidden = s.joined;
    $('game').hidden = !s.joined;
    $('ownName').textContent = s.name || t.you;
    $('opponentName').textContent = s.opponent;
    $('ownWins').textContent = s.ownWins;
    $('opponentWins').textContent = s.opponentWins;
    let status = '', cls = '';
    if (!s.joined) status = t.enterName;
    else if (!s.connected && !s.ended) status = t.connecting;
    else if (s.dealt && s.gameOver && s.result) {
      status = s.result === 'win' ? t.win : s.result === 'loss' ? t.loss(s.opponent) : t.draw;
      cls = s.result === 'win' ? 'win' : '';
    } else if (s.dealt && !s.gameOver) {
      status = s.myTurn ? t.yourTurn : t.theirTurn(s.opponent);
      cls = s.myTurn ? 'mine' : '';
    } else status = s.startEnabled ? t.pressStart : t.waitStart;
    $('status').textContent = status;
    $('status').className = cls;
    $('ready').hidden = !(s.opponentReady && s.dealt && !s.gameOver);
    $('ready').textContent = t.ready(s.opponent);
    $('card').classList.toggle('turn', s.myTurn && s.dealt);
    for (let i = 0; i < 25; i++) {
      const b = cells[i], m = s.marks[i];
      b.textContent = s.dealt ? String(s.numbers[i]) : '';
      b.className = 'cell ' + (!s.dealt ? '' : m < 0 ? 'own' : m > 0 ? 'opp' : 'free') + (i === pending ? ' pending' : '');
      b.disabled = !(s.dealt && s.myTurn && !s.gameOver && m === 0) || pending >= 0;
      b.setAttribute('aria-label', b.textContent);
    }
    $('start').hidden = !s.startEnabled;
    $('start').textContent = s.dealt ? t.next : t.start;
    $('send').disabled = !s.connected;
  }

  function addLog(e) {
    const li = document.createElement('li');
    const text = (kind, body) => { li.className = kind; li.textContent = body; };
    switch (e.kind) {
      case 'chat': {
        li.className = e.mine ? 'mine' : 'theirs';
        if (e.from !== undefined) {
          const from = document.createElement('span');
          from.className = 'from';
          from.textContent = e.from;
          li.appendChild(from);
        }
        li.appendChild(document.createTextNode(e.text));
        break;
      }
      case 'connected': text('note', t.connected(e.text)); break;
      case 'ready': text('note', t.ready(e.from || '')); break;
      case 'notYourTurn': text('note', t.notYourTurn); break;
      case 'used': text('note', t.used); break;
      case 'chatLimit': text('note', t.chatLimit); break;
      case 'error': text('error', e.text || t.errors[e.code] || t.errors.line); break;
      default: text('note', e.text);
    }
    const log = $('log');
    log.appendChild(li);
    while (log.children.length > 50) log.removeChild(log.firstChild);
    log.scrollTop = log.scrollHeight;
  }

  function received(m) {
    switch (m.type) {
      case 'welcome':
        try { localStorage.setItem(sessionKey, m.session); } catch (e) { /* private mode */ }
        retries = 0; overlay(''); break;
      case 'state':
        state = m; pending = -1; break;
      case 'log': addLog(m); break;
      case 'logAll': $('log').textContent = ''; m.entries.forEach(addLog); break;
      case 'busy': stopped = true; overlay(t.busy); break;
      case 'replaced': stopped = true; overlay(t.replaced); break;
      case 'pong': clearTimeout(pongWait); break;
    }
    render();
  }

  function connect() {
    clearTimeout(timer);
    if (stopped || (ws && ws.readyState <= WebSocket.OPEN)) return;
    let session = '';
    try { session = localStorage.getItem(sessionKey) || ''; } catch (e) { /* private mode */ }
    const socket = new WebSocket(`ws://${location.host}/${token}/ws`);
    ws = socket;
    socket.onopen = () => socket.send(JSON.stringify({ type: 'hello', session }));
    socket.onmessage = ev => { try { received(JSON.parse(ev.data)); } catch (e) { /* not ours */ } };
    socket.onclose = () => {
      if (ws !== socket) return;
      ws = null;
      pending = -1;
      render();
      if (stopped) return;
      if (state && state.ended) { overlay(t.ended); if (retries > 3) return; }
      else if (retries > 1) overlay(t.gone);
      // Again soon, then every few seconds while the page is shown.
      timer = setTimeout(connect, Math.min(5000, 500 * 2 ** retries++));
    };
  }

  // After a sleep the old socket may look open and carry nothing: ask.
  function wake() {
    if (document.visibilityState !== 'visible' || stopped) return;
    if (!ws) { retries = 0; connect(); return; }
    if (ws.readyState !== WebSocket.OPEN) return;
    send({ type: 'ping' });
    const stale = ws;
    clearTimeout(pongWait);
    pongWait = setTimeout(() => { if (ws === stale) { ws = null; stale.close(); retries = 0; connect(); } }, 3000);
  }
  document.addEventListener('visibilitychange', wake);
  window.addEventListener('pageshow', wake);
  window.addEventListener('online', wake);

  let storedName = '';
  try { storedName = localStorage.getItem('palvo.name') || ''; } catch (e) { /* private mode */ }
  $('name').value = storedName || t.defaultName;
  $('join').addEventListener('submit', ev => {
    ev.preventDefault();
    const name = $('name').value.trim() || t.defaultName;
    try { localStorage.setItem('palvo.name', name); } catch (e) { /* private mode */ }
    send({ type: 'join', name });
  });
  $('start').addEventListener('click', () => send({ type: 'start' }));
  $('chatForm').addEventListener('submit', ev => {
    ev.preventDefault();
    const text = $('chatText').value.trim();
    if (text && send({ type: 'chat', text })) $('chatText').value = '';
  });
  render();
  connect();
})();
