#!/usr/bin/env python3
"""A guest plays from a real browser: headless Chromium, driven over its
DevTools protocol by Selenium, opens palvo-web's invitation and plays
against a host's main window (web_host). Cases: refusals without the
token or from another origin, whole games by tapping cells, the host's
picks on the page, chat both ways with markup shown as text, the next
game started by the guest, a second browser turned away, reconnecting
after a reload, a hostile client, and the server gone after the role ends.
Screenshots of the page at phone and desktop size in Japanese and English
go to --shots. Prints the page's load size and the tap-to-blue times."""
import argparse, base64, http.client, json, os, queue, shutil, socket, struct, subprocess, sys
import threading, time, traceback

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
except ImportError:
    print('selenium is not installed (tools/deps.sh test)'); sys.exit(77)

CHROMIUM, DRIVER = '/usr/bin/chromium', '/usr/bin/chromedriver'
LINES = [[r * 5 + c for c in range(5)] for r in range(5)] + [[r * 5 + c for r in range(5)] for c in range(5)] \
    + [[0, 6, 12, 18, 24], [4, 8, 12, 16, 20]]


def wait_for(what, timeout=10.0, step=0.01):
    end = time.monotonic() + timeout
    while True:
        value = what()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError('timed out waiting')
        time.sleep(step)


class Lines:
    """A child program whose output lines are read in the background."""
    def __init__(self, args, **kw):
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True, bufsize=1, **kw)
        self.lines, self.seen = queue.Queue(), []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put((time.monotonic(), line.rstrip('\n')))

    def next(self, pred, timeout=10.0):
        end = time.monotonic() + timeout
        while True:
            try:
                when, line = self.lines.get(timeout=max(0.0, end - time.monotonic()))
            except queue.Empty:
                raise AssertionError('no line matched; last: %r' % self.seen[-5:])
            self.seen.append(line)
            if pred(line):
                return when, line

    def send(self, line):
        self.proc.stdin.write(line + '\n')
        self.proc.stdin.flush()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()


class Host(Lines):
    def state(self):
        self.send('state')
        words = self.next(lambda l: l.startswith('state '))[1].split()
        return {'turn': words[1] == '1', 'over': words[2] == '1',
                'marks': {n + 1: int(m) for n, m in enumerate(words[3:])}}

    def boxes(self):
        return [l[4:] for l in self.seen if l.startswith('box ')]


def browser(lang, width, height, mobile):
    o = webdriver.ChromeOptions()
    for a in ('--headless=new', '--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage',
              '--window-size=1280,900', '--no-first-run'):
        o.add_argument(a)
    o.add_experimental_option('prefs', {'intl.accept_languages': lang})
    o.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
    o.binary_location = CHROMIUM
    d = webdriver.Chrome(service=Service(DRIVER), options=o)
    size(d, width, height, mobile)
    return d


def size(d, width, height, mobile):
    d.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
        'width': width, 'height': height, 'deviceScaleFactor': 2 if mobile else 1, 'mobile': mobile})
    if mobile:
        d.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 1})


def page(d):
    return d.execute_script('''
      const $ = id => document.getElementById(id);
      const cells = [...document.querySelectorAll('.cell')];
      return {turn: $('card').classList.contains('turn'), start: !$('start').hidden,
              status: $('status').textContent, joinShown: !$('join').hidden,
              overlay: $('overlay').hidden ? '' : $('overlayText').textContent,
              online: $('link').classList.contains('on'),
              cells: cells.map(c => [c.textContent, c.className.replace('cell', '').trim(), c.disabled]),
              log: [...document.querySelectorAll('#log li')].map(li => li.textContent),
              markup: document.querySelectorAll('#log li *:not(span)').length};''')


def http_get(port, path, headers=None):
    c = http.client.HTTPConnection('127.0.0.1', port, timeout=5)
    c.request('GET', path, headers=headers or {})
    r = c.getresponse()
    body = r.read()
    c.close()
    return r.status, body


class RawSocket:
    """A WebSocket spoken by hand, so it can also speak it wrongly."""
    def __init__(self, port, path, origin=None):
        self.s = socket.create_connection(('127.0.0.1', port), timeout=5)
        key = base64.b64encode(os.urandom(16)).decode()
        head = ('GET %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n'
                'Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n' % (path, port, key))
        if origin:
            head += 'Origin: %s\r\n' % origin
        self.s.sendall((head + '\r\n').encode())
        response = b''
        while b'\r\n\r\n' not in response:
            chunk = self.s.recv(4096)
            if not chunk:
                break
            response += chunk
        self.status = int(response.split(b' ')[1]) if response else 0
        self.rest = response.split(b'\r\n\r\n', 1)[1] if b'\r\n\r\n' in response else b''

    def frame(self, payload, opcode=1, mask=True, length=None):
        n = len(payload) if length is None else length
        head = bytes([0x80 | opcode])
        bit = 0x80 if mask else 0
        if n < 126:
            head += bytes([bit | n])
        elif n < 65536:
            head += bytes([bit | 126]) + struct.pack('>H', n)
        else:
            head += bytes([bit | 127]) + struct.pack('>Q', n)
        if mask:
            key = os.urandom(4)
            head += key
            payload = bytes(b ^ key[i % 4] for i, b in enumerate(payload))
        try:
            self.s.sendall(head + payload)
            return True
        except OSError:
            return False

    def text(self, obj):
        return self.frame(json.dumps(obj).encode())

    def messages(self, wait=0.5):
        """Text messages received until the socket closes or goes quiet."""
        self.s.settimeout(wait)
        data = self.rest
        try:
            while True:
                chunk = self.s.recv(65536)
                if not chunk:
                    break
                data += chunk
        except OSError:
            pass
        out, i = [], 0
        while i + 2 <= len(data):
            op, n = data[i] & 15, data[i + 1] & 127
            i += 2
            if n == 126:
                n = struct.unpack('>H', data[i:i + 2])[0]; i += 2
            elif n == 127:
                n = struct.unpack('>Q', data[i:i + 8])[0]; i += 8
            out.append((op, data[i:i + n]))
            i += n
        return out

    def closed(self, wait=3.0):
        self.s.settimeout(wait)
        try:
            while self.s.recv(65536):
                pass
            return True
        except socket.timeout:
            return False
        except OSError:  # reset: cut off as well
            return True

    def close(self):
        self.s.close()


class Run:
    def __init__(self, args):
        self.args, self.passed, self.failed = args, 0, 0
        self.drivers, self.times = [], []

    def case(self, name, fn):
        start = time.monotonic()
        try:
            fn()
            self.passed += 1
            print('PASS %s (%.1f s)' % (name, time.monotonic() - start), flush=True)
        except Exception:
            self.failed += 1
            print('FAIL %s' % name, flush=True)
            traceback.print_exc()

    # --- the match -------------------------------------------------------------------

    def setup(self):
        self.host = Host([self.args.host], env=dict(os.environ, QT_QPA_PLATFORM='offscreen'))
        self.host.send('parent')
        self.port = int(self.host.next(lambda l: l.startswith('port '))[1].split()[1])
        self.web = Lines([self.args.web, '--address', '127.0.0.1', '--port', str(self.port),
                          '--web-address', '127.0.0.1'])
        self.url = self.web.next(lambda l: True)[1]
        self.webport = int(self.url.split(':')[2].split('/')[0])
        self.token = self.url.rstrip('/').rsplit('/', 1)[1]
        self.guest = browser('ja,en', 390, 844, True)
        self.drivers.append(self.guest)

    def refusals(self):
        assert len(self.token) == 32 and int(self.token, 16) >= 0
        for path in ('/', '/index.html', '/app.js', '/%s' % self.token[:-1], '/%s/' % ('0' * 32),
                     '/favicon.ico', '/%s/../%s/' % ('x', self.token), '/%s%s/' % (self.token, 'x')):
            status, body = http_get(self.webport, path)
            assert status == 403 and body == b'', (path, status, body[:80])
        status, _ = http_get(self.webport, '/%s/secret.txt' % self.token)
        assert status == 404, status
        status, body = http_get(self.webport, '/%s/' % self.token)
        assert status == 200 and b'app.js' in body
        origin = 'http://127.0.0.1:%d' % self.webport
        for path, org in (('/ws', origin), ('/%s/ws' % ('0' * 32), origin),
                          ('/%s/ws' % self.token, 'http://evil.example'),
                          ('/%s/ws' % self.token, None)):
            raw = RawSocket(self.webport, path, org)
            assert raw.status == 403, (path, org, raw.status)
            raw.close()

    def join(self):
        d = self.guest
        d.get(self.url)
        wait_for(lambda: page(d)['joinShown'])
        assert page(d)['status'] == '名前を入れて「参加」を押してください'
        name = d.find_element(By.ID, 'name')
        name.clear()
        name.send_keys('はなこ')
        d.find_element(By.ID, 'joinButton').click()
        self.host.next(lambda l: l == 'box はなこさんと接続')
        wait_for(lambda: page(d)['online'] and page(d)['start'])
        assert any('ホストさんと接続' in l for l in page(d)['log'])

    def play_game(self, winner):
        """Plays one game by taps and the host's picks so that winner's card
        fills its top row first; returns the page at the end."""
        d = self.guest
        self.host.send('card')
        host_card = [int(n) for n in self.host.next(lambda l: l.startswith('card '))[1].split()[1:]]
        guest_card = [int(c[0]) for c in page(d)['cells']]

        def completes(card, picked, number):
            return any(number in (card[i] for i in line) and
                       all(card[i] == number or card[i] in picked for i in line) for line in LINES)

        while True:
            wait_for(lambda: page(d)['turn'] or page(d)['start'])
            p = page(d)
            if p['start']:
                return p  # the host's pick ended it
            s = self.host.state()
            guest_picks = {n for n, m in s['marks'].items() if m == 1}
            free = [int(c[0]) for c in p['cells'] if c[1] == 'free' and not c[2]]
            if winner == 'host':  # the host's top row first
                choice = [n for n in host_card[:5] if n in free] + free
            else:  # anything but the guest's top row that fills no line of the host's
                choice = [n for n in free if n not in guest_card[:5]
                          and not completes(host_card, guest_picks, n)]
            number = choice[0]
            cell = d.find_elements(By.CSS_SELECTOR, '.cell')[guest_card.index(number)]
            cell.click()
            _, line = self.host.next(lambda l: l.startswith('blue %d ' % number))
            self.times.append(int(line.split()[3]) / 1e6 - d.execute_script('return window.tappedAt'))
            wait_for(lambda: page(d)['cells'][guest_card.index(number)][1] == 'own')
            s = wait_for(lambda: (lambda s: s if s['turn'] or s['over'] else None)(self.host.state()))
            if s['over']:
                wait_for(lambda: page(d)['start'])
                return page(d)
            free = sorted(n for n, m in s['marks'].items() if m == 0)
            host_picks = {int(c[0]) for c in page(d)['cells'] if c[1] == 'opp'}
            if winner == 'guest':
                choice = [n for n in guest_card[:5] if n in free] + free
            else:
                choice = [n for n in free if n not in host_card[:5]
                          and not completes(guest_card, host_picks, n)]
            number = choice[0]
            self.host.send('pick %d' % number)
            # The host's pick shows blue on the guest's card.
            wait_for(lambda: any(c[0] == str(number) and c[1] == 'opp' for c in page(d)['cells']))

    def whole_games(self):
        d = self.guest
        # When a tap happened, by the page's own clock (wall time in ms).
        d.execute_script('''document.getElementById('card').addEventListener('click',
            e => { window.tappedAt = performance.timeOrigin + e.timeStamp; }, true);''')
        assert d.find_element(By.ID, 'start').text == '開始'
        d.find_element(By.ID, 'start').click()
        wait_for(lambda: page(d)['turn'])
        assert page(d)['status'] == 'あなたの番です'
        first = self.play_game('host')
        assert first['status'] == 'ホストさんの勝ち', first['status']
        assert 'box はなこさんの勝ち' not in self.host.seen
        assert first['status'] and '0' == d.find_element(By.ID, 'ownWins').text
        # The guest starts the next game, and wins it.
        assert d.find_element(By.ID, 'start').text == '次のゲーム'
        d.find_element(By.ID, 'start').click()
        wait_for(lambda: page(d)['turn'] and all(c[1] == 'free' for c in page(d)['cells']))
        second = self.play_game('guest')
        assert second['status'] == 'あなたの勝ち！', second['status']
        self.host.next(lambda l: l == 'box はなこさんの勝ち')
        assert d.find_element(By.ID, 'ownWins').text == '1'
        assert d.find_element(By.ID, 'opponentWins').text == '1'
        # A third game is left under way, a few picks in, for the screenshots.
        d.find_element(By.ID, 'start').click()
        wait_for(lambda: page(d)['turn'] and all(c[1] == 'free' for c in page(d)['cells']))
        for _ in range(3):
            wait_for(lambda: page(d)['turn'])
            cells = page(d)['cells']
            i = next(i for i in (0, 6, 12, 18, 24, 1, 2, 3) if cells[i][1] == 'free')
            d.find_elements(By.CSS_SELECTOR, '.cell')[i].click()
            s = wait_for(lambda: (lambda s: s if s['turn'] else None)(self.host.state()))
            n = max(n for n, m in s['marks'].items() if m == 0)
            self.host.send('pick %d' % n)
            wait_for(lambda: any(c[0] == str(n) and c[1] == 'opp' for c in page(d)['cells']))

    def chat_both_ways(self):
        d = self.guest
        box = d.find_element(By.ID, 'chatText')
        box.send_keys('<img src=x onerror=alert(1)>よろしく')
        d.find_element(By.ID, 'send').click()
        self.host.next(lambda l: l == 'box Message: はなこ さんから\\n<img src=x onerror=alert(1)>よろしく')
        self.host.send('chat <b>こんにちは</b> & <i>hi</i>')
        wait_for(lambda: any(l == 'ホスト<b>こんにちは</b> & <i>hi</i>' for l in page(d)['log']))
        assert page(d)['markup'] == 0
        assert d.execute_script('return document.images.length') == 0

    def second_guest(self):
        other = browser('en-US,en', 1280, 800, False)
        self.drivers.append(other)
        other.get(self.url)
        wait_for(lambda: page(other)['overlay'])
        assert page(other)['overlay'] == 'Someone else is playing this game.'
        other.save_screenshot(os.path.join(self.args.shots, 'second-guest-desktop-en.png'))
        other.quit()
        self.drivers.remove(other)
        assert page(self.guest)['online'] and not page(self.guest)['overlay']

    def reconnect(self):
        d = self.guest
        before = [c[:2] for c in page(d)['cells']]
        d.refresh()
        wait_for(lambda: page(d)['online'] and [c[:2] for c in page(d)['cells']] == before)
        assert not page(d)['joinShown']
        # The socket dropped under the page (a phone that slept): it comes back.
        d.execute_cdp_cmd('Network.enable', {})
        d.execute_cdp_cmd('Network.emulateNetworkConditions', {
            'offline': True, 'latency': 0, 'downloadThroughput': -1, 'uploadThroughput': -1})
        d.execute_cdp_cmd('Network.emulateNetworkConditions', {
            'offline': False, 'latency': 0, 'downloadThroughput': -1, 'uploadThroughput': -1})
        wait_for(lambda: page(d)['online'], timeout=15)

    def screenshots(self):
        d = self.guest
        os.makedirs(self.args.shots, exist_ok=True)
        ua = d.execute_script('return navigator.userAgent')
        for lang in ('ja', 'en'):
            if lang == 'en':
                d.execute_cdp_cmd('Emulation.setUserAgentOverride', {'userAgent': ua, 'acceptLanguage': 'en-US'})
                d.refresh()
                wait_for(lambda: page(d)['online'] and d.execute_script('return document.documentElement.lang') == 'en')
                assert page(d)['status'] in ('Your turn', "ホスト's turn"), page(d)['status']
            for kind, (w, h, mobile) in (('phone', (390, 844, True)), ('desktop', (1280, 800, False))):
                size(d, w, h, mobile)
                time.sleep(0.3)
                d.save_screenshot(os.path.join(self.args.shots, 'guest-%s-%s.png' % (kind, lang)))
                if kind == 'phone':
                    # Everything fits the phone's width; the cells are large enough to tap.
                    wide = d.execute_script('return document.documentElement.scrollWidth')
                    assert wide <= 390, wide
                    cell = d.execute_script('const r = document.querySelector(".cell").getBoundingClientRect(); return [r.width, r.height]')
                    assert min(cell) >= 44, cell
        size(d, 390, 844, True)
        loaded = d.execute_script('''
          const all = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
          return all.filter(e => e.name.startsWith(location.origin)).map(e => [e.name, e.transferSize, e.encodedBodySize]);''')
        self.load = sum(x[2] for x in loaded)
        # Bodies, and what went over the wire with the response headers.
        print('page load: %d bytes transferred, %d of them the bodies of %d files (%s)' % (
            sum(x[1] for x in loaded), self.load, len(loaded),
            ', '.join('%s %d' % (x[0].rsplit('/', 1)[1] or 'index', x[2]) for x in loaded)))

    def hostile(self):
        before = self.host.state()
        origin = 'http://127.0.0.1:%d' % self.webport
        path = '/%s/ws' % self.token
        # Without the seat's key: told a game is under way and let go.
        raw = RawSocket(self.webport, path, origin)
        assert raw.status == 101
        raw.text({'type': 'hello', 'session': 'f' * 32})
        msgs = raw.messages()
        assert (1, b'{"type":"busy"}') in msgs, msgs
        raw.close()
        # Oversized, binary, not JSON, not a hello, never a word: each cut off.
        for n, send in enumerate((lambda r: r.frame(b'x' * 70000),
                     lambda r: r.frame(b'', length=1 << 40),
                     lambda r: r.frame(b'\x00\x01', opcode=2),
                     lambda r: r.frame(b'{"type":"hello"'),
                     lambda r: r.frame(b'\xff\xfe\xfd'),
                     lambda r: r.text({'type': 'pick', 'cell': 3}),
                     lambda r: r.frame(b'{"type":"hello"}', mask=False),
                     lambda r: True)):
            raw = RawSocket(self.webport, path, origin)
            assert raw.status == 101
            send(raw)
            assert raw.closed(wait=7), 'hostile client %d not cut off' % n
            raw.close()
        # The seat's own key: picks of no cell and chats, far too fast. The
        # rate cuts the socket off, nothing changes in the game, and chats
        # reach the host a few at a time.
        session = self.guest.execute_script('return localStorage.getItem("palvo.session.%s")' % self.token)
        mid = self.host.state()
        cells = [c[:2] for c in page(self.guest)['cells']]
        flood = RawSocket(self.webport, path, origin)
        flood.text({'type': 'hello', 'session': session})
        for i in range(300):
            if not flood.text({'type': 'chat', 'text': 'flood %d' % i} if i % 2 else {'type': 'pick', 'cell': 99}):
                break
        assert flood.closed(wait=5)
        flood.close()
        time.sleep(0.5)
        assert self.host.state() == mid
        assert [c[:2] for c in page(self.guest)['cells']] == cells
        chats = [b for b in self.host.boxes() if 'flood' in b]
        assert len(chats) <= 4, len(chats)
        assert self.web.proc.poll() is None
        # The page was replaced by the key's new socket; a reload takes the seat back.
        self.guest.refresh()
        wait_for(lambda: page(self.guest)['online'] and page(self.guest)['turn'])

    def role_ends(self):
        self.host.send('end')
        assert self.web.proc.wait(timeout=10) == 0
        try:
            socket.create_connection(('127.0.0.1', self.webport), timeout=2).close()
            raise AssertionError('the web server still answers')
        except ConnectionRefusedError:
            pass
        wait_for(lambda: page(self.guest)['overlay'], timeout=15)

    def main(self):
        shutil.rmtree(self.args.shots, ignore_errors=True)
        os.makedirs(self.args.shots)
        try:
            self.setup()
            for name in ('refusals', 'join', 'whole_games', 'chat_both_ways', 'second_guest',
                         'reconnect', 'screenshots', 'hostile', 'role_ends'):
                self.case(name, getattr(self, name))
        finally:
            for d in self.drivers:
                d.quit()
            for p in ('web', 'host'):
                if hasattr(self, p):
                    getattr(self, p).stop()
        if self.times:
            ms = sorted(self.times)
            print('tap to blue: median %.1f ms, max %.1f ms over %d taps' % (ms[len(ms) // 2], ms[-1], len(ms)))
        print('%d passed, %d failed' % (self.passed, self.failed))
        return 1 if self.failed else 0


if __name__ == '__main__':
    for tool in (CHROMIUM, DRIVER):
        if not os.path.exists(tool):
            print('%s is not installed (tools/deps.sh test)' % tool)
            sys.exit(77)
    ap = argparse.ArgumentParser()
    ap.add_argument('--host', required=True)
    ap.add_argument('--web', required=True)
    ap.add_argument('--shots', required=True)
    sys.exit(Run(ap.parse_args()).main())
