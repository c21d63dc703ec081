#!/usr/bin/env python3
"""The screenshots of docs/screenshots, taken from a real palvo on a private
X display in Japanese and in English: the main window with its first card
dealt, a game won with its line framed (normal and large size), the rules
window, the settings dialog and the question before quitting with unsaved
settings. The player plays the computer at its easy level and keeps one
line of the own card free of its own picks until the computer fills it.

    tools/screenshots.py PATH/TO/palvo [OUTPUT_DIR]

OUTPUT_DIR defaults to docs/screenshots beside this folder. Needs Xvfb,
xdotool and ImageMagick (tools/deps.sh test).
"""

import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from xdisplay import LINES, Failure, Palvo, free_cells, full_lines, now_ms, run, xdo  # noqa: E402

# Per language: the locale, the player's name, the menus' and items' access
# keys, and the file names' suffix.
LANGUAGES = {
    "ja": dict(lang="ja_JP.UTF-8", name="太郎", game="o", computer="p", settings="s", edit="i"),
    "en": dict(lang="en_US.UTF-8", name="Taro", game="g", computer="u", settings="s", edit="e"),
}


class Player(Palvo):
    """A palvo in the language given, its boxes closed whatever their title."""

    def __init__(self, session, language, program):
        self.lang = LANGUAGES[language]
        ini = (b"[Form]\r\nTop=20\r\nLeft=40\r\n[User]\r\nHostAddress=127.0.0.1\r\nPort=1000\r\nUserName="
               + self.lang["name"].encode("cp932") + b"\r\n")
        super().__init__(session, language, program, 40, 20, ini)

    def spawn(self):
        env = {k: v for k, v in os.environ.items() if k not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES")}
        env.update(QT_QPA_PLATFORM="xcb", LANG=self.lang["lang"])
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(["./palvo"], cwd=self.dir, env=env, stdout=log,
                                            stderr=subprocess.STDOUT)

    def close_boxes(self):
        found = False
        for w, _ in self.other_windows():
            found = True
            xdo("windowfocus", "--sync", w, check=False)
            xdo("key", "Return", check=False)
            time.sleep(0.2)
        return found

    def geometry(self, window):
        geo = dict(line.split("=", 1) for line in xdo("getwindowgeometry", "--shell", window).split())
        return tuple(int(geo[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def keep(self, what, windows):
        """A screenshot of the given windows (their bounding box and a margin),
        small: 256 colours, no metadata."""
        time.sleep(0.6)
        boxes = [self.geometry(w) for w in windows]
        left = max(min(b[0] for b in boxes) - 6, 0)
        top = max(min(b[1] for b in boxes) - 6, 0)
        right = max(b[0] + b[2] for b in boxes) + 6
        bottom = max(b[1] + b[3] for b in boxes) + 6
        whole = os.path.join(self.session.work, "whole.png")
        self.session.grab(whole)
        path = os.path.join(self.session.shots, f"{what}-{self.name}.png")
        subprocess.run(["convert", whole, "-crop", f"{right - left}x{bottom - top}+{left}+{top}", "+repage",
                        "-strip", "-colors", "256", f"PNG8:{path}"], check=True, timeout=30)
        self.session.shot_list.append(path)


def wait_window(player, what, ms=10000):
    deadline = now_ms() + ms
    while now_ms() < deadline:
        others = player.other_windows()
        if others:
            return others[0][0]
        time.sleep(0.1)
    raise Failure(f"{player.name}: no {what} appeared")


def choose_pick(card):
    """A free cell outside the line the player hopes the computer fills (the
    line without own picks that has the most of the computer's), in as few
    such lines as there are."""
    alive = [line for line in LINES if all(card[i] != "R" for i in line)]
    target = max(alive, key=lambda line: sum(card[i] == "B" for i in line)) if alive else []
    free = free_cells(card)
    candidates = [i for i in free if i not in target] or free
    return min(candidates, key=lambda i: sum(i in line for line in alive))


def win_a_game(session, me):
    """Plays games until one is won here; returns how many it took."""
    for game in range(1, 9):
        while True:
            time.sleep(0.3)
            me.close_boxes()
            card = me.card(session.grab())
            if full_lines(card):
                time.sleep(0.5)
                me.close_boxes()
                return game
            if not free_cells(card):
                break
            i = choose_pick(card)
            me.double_click(i)
            # The computer answers with a pick, unless the game ended.
            deadline = now_ms() + 4000
            answered = False
            while now_ms() < deadline and not answered:
                time.sleep(0.3)
                me.close_boxes()
                now = me.card(session.grab())
                answered = now[i] == "R" and now.count("B") > card.count("B")
            if not answered:
                break
        session.log(f"{me.name}: game {game} not won; the next one")
        me.close_boxes()
        me.menu(me.lang["game"], "s")
        deadline = now_ms() + 10000
        while me.card(session.grab()) != "W" * 25:
            me.close_boxes()
            if now_ms() > deadline:
                raise Failure(f"{me.name}: the next game was not dealt")
            time.sleep(0.3)
    raise Failure(f"{me.name}: no game won in eight")


def shoot(session, language, program):
    me = Player(session, language, program)
    me.start()
    time.sleep(0.5)
    me.find_panel(session.grab())
    keys = me.lang

    # The computer at its easy level, and the first card dealt.
    me.menu("c", "l")
    xdo("key", "e")
    time.sleep(0.3)
    me.menu("c", keys["computer"])
    wait_window(me, "box after connecting")
    time.sleep(0.3)
    me.close_boxes()
    deadline = now_ms() + 10000
    while me.card(session.grab()) != "W" * 25:
        if now_ms() > deadline:
            raise Failure(f"{me.name}: the first card was not dealt")
        time.sleep(0.2)
    me.keep("main-dealt", [me.win])

    # A game won, its line framed; in the large size the counts are labelled.
    game = win_a_game(session, me)
    session.log(f"{me.name}: won game {game}")
    me.keep("game-won", [me.win])
    me.menu(keys["settings"], "l")
    me.keep("game-won-large", [me.win])
    me.menu(keys["settings"], "l")

    # The rules window (F1).
    me.focus()
    xdo("key", "F1")
    rules = wait_window(me, "rules window")
    me.keep("rules", [rules])
    xdo("windowfocus", "--sync", rules, check=False)
    xdo("key", "Escape")
    me.wait_closed(f"{me.name}: the rules window stays open after Escape")

    # The settings dialog; the port changed there and not saved.
    me.menu(keys["settings"], keys["edit"])
    setup = wait_window(me, "settings dialog")
    me.keep("settings", [me.win, setup])
    xdo("windowfocus", "--sync", setup, check=False)
    for _ in range(4):
        xdo("key", "Tab")
    xdo("key", "ctrl+a")
    xdo("type", "1001")
    xdo("key", "alt+o")
    me.wait_closed(f"{me.name}: the settings dialog stays open after OK")

    # Quitting asks whether to save; not this time.
    me.menu(keys["game"], "x")
    question = wait_window(me, "save question")
    me.keep("save-question", [me.win, question])
    xdo("windowfocus", "--sync", question, check=False)
    xdo("key", "alt+n")
    if me.wait_exit(15000) is None:
        raise Failure(f"{me.name}: the program does not end after Don't Save")
    return f"{me.name}: {len(session.shot_list)} screenshots"


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    program = os.path.abspath(sys.argv[1])
    out = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "..", "docs", "screenshots"))
    os.makedirs(out, exist_ok=True)
    os.environ["PALVO_E2E_SHOTS"] = out
    status = 0
    for language in LANGUAGES:
        status = status or run(f"screenshots-{language}", lambda s, l=language: shoot(s, l, program), 60,
                               "800x600")
    return status


if __name__ == "__main__":
    sys.exit(main())
