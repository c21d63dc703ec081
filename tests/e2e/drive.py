#!/usr/bin/env python3
"""Palvo's windows on a private X display, driven as players drive them:
menus by their access keys, boxes closed with Return, picks by double clicks
on the card, and what the windows show read back from screenshots, pixel by
pixel. Only what a real display shows is checked here (where the windows
stand and how large they are, access keys, modal boxes, the cards' pixels);
whole games by the rules are played in-process by the Qt tests.

    drive.py two-players PATH/TO/palvo
        Two programs, parent and child, connect through their menus, start
        a game and make a few picks (refusals included), show the large card,
        and end with 終了.
    drive.py computer PATH/TO/palvo
        One program plays a whole game against the computer, starts the next
        one with 開始, and ends the match with the same menu item.

PALVO_E2E_SHOTS  directory that keeps the screenshots (default: a new
                 temporary directory; the paths are printed at the end)
PALVO_E2E_SEED   seed of the players' cell choices (default: random; it is
                 printed, so that a failing run can be played again)

Exit status: 0 when it played through, 1 on a failure (with the reason),
77 when a tool it needs is missing.
"""

import os
import socket
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
from xdisplay import Failure, Palvo, free_cells, full_lines, now_ms, run, xdo

UNDEALT = "O" * 25
DEALT = "W" * 25


def settings_file(top, left, port=None, name=None):
    text = f"[Form]\r\nTop={top}\r\nLeft={left}\r\n"
    if port is not None:
        text += f"[User]\r\nHostAddress=127.0.0.1\r\nPort={port}\r\nUserName={name}\r\n"
    return text.encode()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(what, ms, step):
    """Calls step() until it returns true; a Failure naming what after ms."""
    deadline = now_ms() + ms
    while not step():
        if now_ms() > deadline:
            raise Failure(what())
        time.sleep(0.2)


# --- Two players ---------------------------------------------------------------------


class Table:
    """The two programs of one match and the picks each has made."""

    def __init__(self, session, oya, ko):
        self.session = session
        self.oya, self.ko = oya, ko
        self.sides = [oya, ko]
        self.picks = {oya.name: 0, ko.name: 0}
        self.cards = {}

    def other(self, side):
        return self.ko if side is self.oya else self.oya

    def look(self):
        shot = self.session.grab()
        self.cards = {p.name: p.card(shot) for p in self.sides}
        return shot

    def close_boxes(self):
        """Closes boxes on both sides until a round finds none open."""
        deadline = now_ms() + 15000
        while any([p.close_boxes() for p in (self.ko, self.oya)]):
            if now_ms() > deadline:
                raise Failure("boxes stay open after Return")

    def settle(self):
        """Waits until boxes have stopped coming: two quiet rounds in a row."""
        quiet = 0
        while quiet < 2:
            before = self.oya.boxes + self.ko.boxes
            time.sleep(0.3)
            self.close_boxes()
            quiet = quiet + 1 if self.oya.boxes + self.ko.boxes == before else 0

    def agree(self):
        """Every pick is on both cards: red on the picker's, blue on the other's."""
        for p in self.sides:
            card = self.cards[p.name]
            if any(c not in "WRB" for c in card):
                return False
            if card.count("R") != self.picks[p.name] or card.count("B") != self.picks[self.other(p).name]:
                return False
        return True

    def same_number(self, shot, a, i, b, j):
        """Whether cell i of a and cell j of b show the same number (their digit
        masks match, up to a few pixels)."""
        ma, mb = shot.mask(*a.cell_centre(i)), shot.mask(*b.cell_centre(j))
        return sum(x != y for x, y in zip(ma, mb)) <= 8

    def pick(self, side):
        """The side double-clicks a free cell of its own card: it turns red there,
        and the same number turns blue on the other card."""
        o = self.other(side)
        free = free_cells(self.cards[side.name])
        if not free:
            raise Failure(f"{side.name} has no free cell left to pick")
        i = self.session.random.choice(free)
        before = self.cards[o.name]
        side.double_click(i)
        wait_for(lambda: f"{side.name}'s pick of cell {i} did not turn red ({self.cards})", 8000,
                 lambda: (self.close_boxes(), self.look(), self.cards[side.name][i] == "R")[-1])
        self.picks[side.name] += 1
        wait_for(lambda: f"after {side.name}'s pick of cell {i} the cards disagree: {self.cards}", 8000,
                 lambda: (self.close_boxes(), self.look(), self.agree())[-1])
        j = next(j for j in range(25) if self.cards[o.name][j] == "B" and before[j] != "B")
        # A box that has just opened may hide part of a cell: look again.
        for _ in range(4):
            shot = self.session.grab()
            if self.same_number(shot, side, i, o, j):
                break
            self.settle()
        else:
            raise Failure(f"{side.name} picked cell {i}, but {o.name}'s cell {j} turned blue and shows another"
                          " number")
        self.session.log(f"{side.name} picked cell {i}, {o.name}'s cell {j}: {self.cards}")

    def expect_refused(self, side, i, what):
        """A double click that changes nothing and shows one box, on the side
        that clicked only."""
        before, boxes = dict(self.cards), side.boxes
        side.double_click(i)
        if not side.wait_box(5000):
            raise Failure(f"{side.name}: {what} shows no box")
        if self.other(side).other_windows():
            raise Failure(f"{side.name}: {what} shows a box on the other side")
        self.close_boxes()
        if side.boxes - boxes != 1:
            raise Failure(f"{side.name}: {what} showed {side.boxes - boxes} boxes, not one")
        self.look()
        if self.cards != before:
            raise Failure(f"{side.name}: {what} changed the cards ({self.cards})")


def dialog_round_trip(session, side, menu_key, item_key, what, close_key, button):
    """Opens a dialog from a menu, keeps a screenshot and closes it with
    Alt+close_key (its button)."""
    side.menu(menu_key, item_key)
    if not side.wait_box(5000):
        raise Failure(f"menu {menu_key} → {item_key} opened no dialog")
    dialog = side.other_windows()
    session.log(f"{what}: \"{dialog[0][1]}\"")
    session.keep(what)
    xdo("windowfocus", "--sync", dialog[0][0], check=False)
    xdo("key", f"alt+{close_key}")
    side.wait_closed(f"{what} does not close with Alt+{close_key.upper()} ({button})")


def two_players(session, program):
    # Both windows sit at the same top, far enough apart that the large card
    # does not make them overlap.
    top, port = 20, free_port()
    oya = Palvo(session, "Oya", program, 20, top, settings_file(top, 20, port, "Oya"))
    ko = Palvo(session, "Ko", program, 400, top, settings_file(top, 400, port, "Ko"))
    t = Table(session, oya, ko)
    session.log(f"port {port}")
    for p in t.sides:
        p.start()
    time.sleep(0.5)

    # Where the settings files put them, at the normal size, no card yet.
    shot = session.keep("start")
    for p in t.sides:
        p.find_panel(shot)
        p.check_geometry(172, 204)
        if p.card(shot) != UNDEALT:
            raise Failure(f"{p.name}: cells shown before any game: {p.card(shot)}")
        for n in (0, 1):
            if shot.has_text(p.panel_box(n)):
                raise Failure(f"{p.name}: status panel {n} is not empty at start")
    empty = shot.region(oya.panel_box(1))
    session.log(f"windows found; menu bar {oya.menu_h} pixels high; card panels at {oya.px},{oya.py} and"
                f" {ko.px},{ko.py}")

    # The three menus as the player opens them with their access keys.
    for m in "ocs":
        oya.open_menu(m)
        session.keep(f"menu-{m}")
        oya.close_menu()

    # 開始 cannot be chosen before a game can start: its key does nothing.
    oya.open_menu("o")
    xdo("key", "s")
    time.sleep(0.5)
    oya.close_menu()
    if oya.other_windows():
        raise Failure("開始 before a role opened a window")
    if oya.card(session.grab()) != UNDEALT:
        raise Failure("開始 before a role dealt a card")

    # The version dialog, from 操作 → ﾊﾞｰｼﾞｮﾝ, closes with its OK button; the
    # settings dialog, from 設定 → 入力, with its Cancel button.
    dialog_round_trip(session, oya, "o", "a", "version-dialog", "o", "OK")
    dialog_round_trip(session, oya, "s", "i", "settings-dialog", "c", "Cancel")

    # Parent first, then the child connects; both see the connection box.
    oya.menu("c", "s")
    time.sleep(0.5)
    if oya.other_windows():
        raise Failure(f"becoming parent showed a box: {oya.other_windows()}")
    if not session.grab().has_text(oya.panel_box(0)):
        raise Failure("the listening parent's status panel 0 does not say where it waits")
    ko.menu("c", "c")
    if not ko.wait_box(10000):
        raise Failure("the child shows no box after connecting")
    if not oya.wait_box(10000):
        raise Failure("the parent shows no box after the child connected")
    time.sleep(0.3)
    session.keep("connected")
    t.settle()
    if (oya.boxes, ko.boxes) != (1, 1):
        raise Failure(f"connecting showed {oya.boxes} box(es) to the parent and {ko.boxes} to the child,"
                      " not one each")
    shot = t.look()
    for p in t.sides:
        if not shot.has_text(p.panel_box(1)):
            raise Failure(f"{p.name}: status panel 1 shows nothing after connecting")
        if shot.has_text(p.panel_box(0)):
            raise Failure(f"{p.name}: status panel 0 shows text before a game")
    connected = shot.region(oya.panel_box(1))
    # The child's 通信 menu now carries the check mark of its role.
    ko.open_menu("c")
    session.keep("menu-c-child")
    ko.close_menu()

    # The child starts the game: both cards are dealt, all cells white.
    ko.menu("o", "s")
    wait_for(lambda: f"after 開始 the cards are not dealt: {t.cards}", 10000,
             lambda: (t.close_boxes(), t.look(), t.cards == {"Oya": DEALT, "Ko": DEALT})[-1])
    if (oya.boxes, ko.boxes) != (1, 1):
        raise Failure("starting the game showed a box")
    shot = session.keep("dealt")
    for p in t.sides:
        if not shot.has_text(p.panel_box(0)):
            raise Failure(f"{p.name}: status panel 0 shows nothing after 開始")
    ko_turn = shot.region(ko.panel_box(0))

    # The child picks first; then a pick out of turn and one of a used cell
    # are each refused with a box; then two more picks.
    for p in t.sides:
        p.keep_boxes = True
    t.pick(ko)
    t.pick(oya)
    t.expect_refused(oya, free_cells(t.cards["Oya"])[0], "a pick out of turn")
    t.expect_refused(ko, t.cards["Ko"].index("R"), "a pick of a used cell")
    t.pick(ko)
    shot = t.look()
    # After the own pick the turn text changes to the other side's turn;
    # the other side shows it too.
    if shot.region(ko.panel_box(0)) == ko_turn:
        raise Failure("Ko: status panel 0 keeps the own turn after the own pick")
    if not shot.has_text(oya.panel_box(0)):
        raise Failure("Oya: status panel 0 shows no turn text after the opponent's pick")
    t.pick(oya)
    session.keep("mid-game")

    # A stranger beside the game: its Name is answered with a chat notice
    # that the game is busy and its connection is closed; its pick and chat
    # open no box and change no cell on the parent's card.
    before = dict(t.cards)
    with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
        s.sendall(b"Message: evil\0Send 1\0Name evil\0")
        answer = b""
        while chunk := s.recv(4096):
            answer += chunk
    if not (answer.startswith(b"Message: Oya ") and answer.endswith(b"\0") and answer.count(b"\0") == 1):
        raise Failure(f"a stranger's Name was answered with {answer!r}, not one chat notice")
    time.sleep(0.5)
    if oya.other_windows():
        raise Failure(f"a stranger opened a box on the parent: {oya.other_windows()}")
    t.look()
    if t.cards != before:
        raise Failure(f"a stranger changed the cards: {t.cards}, before {before}")

    # The large card on both sides: the same cells and colours, larger.
    for p in t.sides:
        p.menu("s", "l")
    time.sleep(0.5)
    shot = session.keep("large")
    for p in t.sides:
        p.check_geometry(322, 374)
        if p.card(shot, large=True) != t.cards[p.name]:
            raise Failure(f"{p.name}: the large card shows {p.card(shot, large=True)}, the normal one"
                          f" showed {t.cards[p.name]}")
        if not shot.has_text(p.panel_box(1, large=True)):
            raise Failure(f"{p.name}: status panel 1 shows nothing in the large size")
    if not shot.has_text(ko.panel_box(0, large=True)):
        raise Failure("Ko: status panel 0 shows no turn text in the large size")
    for p in t.sides:
        p.menu("s", "l")
    time.sleep(0.5)
    before = dict(t.cards)
    t.look()
    for p in t.sides:
        p.check_geometry(172, 204)
    if t.cards != before:
        raise Failure(f"back in the normal size the cards show {t.cards}")
    session.keep("normal-again")

    # The child leaves with 操作 → 終了; the parent sees the link end.
    ko.exit("the child's")
    time.sleep(0.5)
    t.close_boxes()
    shot = session.keep("child-left")
    left = shot.region(oya.panel_box(1))
    if left in (connected, empty):
        raise Failure("the parent's status panel 1 did not change when the child left")
    oya.exit("the parent's")
    session.log(f"boxes: Oya {oya.box_titles}  Ko {ko.box_titles}")
    return f"{sum(t.picks.values())} picks between two windows"


# --- Against the computer ------------------------------------------------------------------


def play_game(session, me, n):
    """Plays one game to its end: a free cell at random on each of the player's
    turns (as many own picks as the computer's: the player is the child and
    moves first); the computer answers each pick at once. Returns the result
    ("win", "loss" or "draw") and the card at the end."""
    boxes = me.boxes
    while True:
        me.close_boxes()
        card = me.card(session.grab())
        if any(c not in "WRB" for c in card):
            raise Failure(f"game {n}: the card reads {card}")
        r, b = card.count("R"), card.count("B")
        if full_lines(card):
            result = "win"
            break
        if r != b:
            raise Failure(f"game {n}: {r} own picks against {b} of the computer's on the player's turn")
        i = session.random.choice(free_cells(card))
        boxes = me.boxes
        me.double_click(i)
        # The pick turns red, and the computer's answer turns a cell blue, or
        # the game ended with the pick (a box tells the result).
        deadline = now_ms() + 8000
        result = None
        while True:
            time.sleep(0.3)
            me.close_boxes()
            card = me.card(session.grab())
            if card[i] == "R" and card.count("B") > b:
                break
            if card[i] == "R" and now_ms() + 5000 > deadline and me.boxes > boxes:
                result = "draw" if r + b + 1 == 25 else "loss"
                break
            if now_ms() > deadline:
                raise Failure(f"game {n}: the pick of cell {i} got no answer (card {card})")
        if result:
            break
        session.log(f"game {n}: picked cell {i}; card {card}")
    picks = card.count("R") + card.count("B")
    session.log(f"game {n}: {result} after {picks} picks")
    # The result comes in a box (after the pick that ended the game).
    wait_for(lambda: f"game {n}: no box told the result", 5000,
             lambda: me.close_boxes() or me.boxes > boxes)
    session.keep(f"game-{n}-end")
    # After the end a double click is ignored, without a box.
    free = free_cells(card)
    if free:
        boxes = me.boxes
        me.double_click(free[0])
        time.sleep(1)
        me.close_boxes()
        if me.boxes != boxes or me.card(session.grab())[free[0]] != "W":
            raise Failure(f"game {n}: a pick after the end was not ignored")
    return result, card


def computer(session, program):
    # No name and no port: the computer needs neither.
    me = Palvo(session, "me", program, 40, 20, settings_file(20, 40))
    me.start()
    time.sleep(0.5)
    shot = session.keep("start")
    me.find_panel(shot)
    me.check_geometry(172, 204)
    if me.card(shot) != UNDEALT:
        raise Failure("cells shown before any game")

    # The item is in the Communication menu, after the child's.
    me.open_menu("c")
    session.keep("menu-c")
    me.close_menu()

    # One choice: the computer connects, names are exchanged, the first game is dealt.
    me.menu("c", "p")
    if not me.wait_box(10000):
        raise Failure("choosing the computer showed no box (the names exchanged)")
    time.sleep(0.3)
    session.keep("connected")
    me.close_boxes()
    if me.boxes != 1:
        raise Failure(f"connecting showed {me.boxes} boxes, not one")
    shots = []
    wait_for(lambda: "the first game was not dealt at once", 10000,
             lambda: (shots.append(session.grab()), me.card(shots[-1]) == DEALT)[-1])
    shot = shots[-1]
    if not shot.has_text(me.panel_box(1)):
        raise Failure("status panel 1 shows nothing after connecting")
    if not shot.has_text(me.panel_box(0)):
        raise Failure("status panel 0 shows no turn text")
    connected = shot.region(me.panel_box(1))
    me.open_menu("c")
    session.keep("menu-c-playing")
    me.close_menu()

    me.keep_boxes = True
    result, card = play_game(session, me, 1)

    # The large card after the game: the same cells, and both win counts.
    me.menu("s", "l")
    time.sleep(0.5)
    shot = session.keep("large")
    me.check_geometry(322, 374)
    if me.card(shot, large=True) != card:
        raise Failure(f"the large card shows {me.card(shot, large=True)}, the normal one showed {card}")
    for n in (2, 3):
        if not shot.has_text(me.panel_box(n, large=True)):
            raise Failure(f"status panel {n} shows no win count in the large size")
    if result != "draw" and not shot.has_text(me.panel_box(0, large=True)):
        raise Failure("status panel 0 shows no result in the large size")
    me.menu("s", "l")
    time.sleep(0.5)
    me.check_geometry(172, 204)

    # The next game with 開始, as against a person: a fresh card.
    me.menu("o", "s")
    wait_for(lambda: "開始 did not deal the next game", 10000,
             lambda: (me.close_boxes(), me.card(session.grab()) == DEALT)[-1])
    session.keep("second-deal")

    # The item again ends the match like a disconnect: "切断", no box.
    me.menu("c", "p")
    time.sleep(1)
    if me.other_windows():
        raise Failure("ending the match showed a box")
    shot = session.keep("ended")
    if shot.region(me.panel_box(1)) == connected:
        raise Failure("status panel 1 still shows the connection")
    me.open_menu("c")
    session.keep("menu-c-after")
    me.close_menu()
    me.exit("the")
    return f"a whole game against the computer: {result}"


SCENARIOS = {
    "two-players": (two_players, 90, "1024x768"),
    "computer": (computer, 80, "800x600"),
}


def main(argv):
    if len(argv) != 3 or argv[1] not in SCENARIOS:
        print(f"usage: drive.py {{{'|'.join(SCENARIOS)}}} PATH/TO/palvo")
        return 2
    scenario, first_display, size = SCENARIOS[argv[1]]
    program = os.path.abspath(argv[2])
    if not os.access(program, os.X_OK):
        print(f"drive.py: no program at '{program}'")
        return 1
    return run(argv[1], lambda session: scenario(session, program), first_display, size)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
