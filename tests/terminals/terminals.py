"""The terminals of the matrix: how each is started, and what the program should show in it.

Every terminal draws with DejaVu Sans Mono and a steady block cursor (the user's setting that
the program must give back), without scroll bar or menu where it has one.
"""

import os
from dataclasses import dataclass, field

FONT = "DejaVu Sans Mono"


def _write(home, path, text):
    full = os.path.join(home, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(text)
    return full


def xterm(home, shell, term="xterm-256color"):
    return ["xterm", "-geometry", "80x25+0+0", "-fa", FONT, "-fs", "11", "-bw", "0",
            "-tn", term, "-xrm", "XTerm*cursorBlink: false",
            "-xrm", "XTerm*directColor: true", "-e", *shell]


def xterm_8(home, shell):
    # Debian's terminfo entry "xterm" names 8 colours.
    return xterm(home, shell, term="xterm")


def kitty(home, shell):
    return ["kitty", "--config", "NONE", "-o", "font_family=" + FONT, "-o", "font_size=11",
            "-o", "cursor_shape=block", "-o", "cursor_blink_interval=0",
            "-o", "remember_window_size=no", "-o", "initial_window_width=80c",
            "-o", "initial_window_height=25c", "-o", "enable_audio_bell=no",
            "-o", "update_check_interval=0", *shell]


def alacritty(home, shell):
    config = _write(home, ".config/alacritty/alacritty.yml", f"""\
window:
  dimensions:
    columns: 80
    lines: 25
  position:
    x: 0
    y: 0
font:
  normal:
    family: {FONT}
  size: 11
cursor:
  style:
    shape: Block
    blinking: Never
""")
    return ["alacritty", "--config-file", config, "-e", *shell]


def urxvt(home, shell):
    return ["urxvt", "-geometry", "80x25+0+0", "-fn", "xft:%s:size=11" % FONT, "+sb",
            "-e", *shell]


def st(home, shell):
    return ["stterm", "-g", "80x25+0+0", "-f", FONT + ":size=11", "-e", *shell]


def mlterm(home, shell):
    return ["mlterm", "--geometry=80x25+0+0", "--term=xterm-256color", "--fontsize=15",
            "--sb=false", "--blink=false", "-e", *shell]


def lxterminal(home, shell):
    _write(home, ".config/lxterminal/lxterminal.conf", f"""\
[general]
fontname={FONT} 11
cursorblinks=false
cursorunderline=false
hidescrollbar=true
hidemenubar=true
hideclosebutton=true
hidepointer=false
disablef10=true
disablealt=true
""")
    return ["lxterminal", "--geometry=80x25", "--command=" + " ".join(shell)]


def qterminal(home, shell):
    _write(home, ".config/qterminal.org/qterminal.ini", f"""\
[General]
fontFamily={FONT}
fontSize=11
AskOnExit=false
MenuVisible=false
HideTabBarWithOneTab=true
ScrollbarPosition=0
TabsPosition=0
KeyboardCursorShape=0
SavePosOnExit=false
SaveSizeOnExit=false
UseCWD=false
""")
    return ["qterminal", "-e", " ".join(shell)]


def tmux(home, shell):
    # The status line would take a row from the program's 25.
    conf = _write(home, ".tmux.conf", "set -g status off\n")
    return xterm(home, ["tmux", "-f", conf, "new-session", *shell])


def screen(home, shell, settings=""):
    # Debian's own /etc/screenrc applies; the start-up notice is turned off.
    _write(home, ".screenrc", "startup_message off\n" + settings)
    return xterm(home, ["screen", *shell])


def screen_set_up(home, shell):
    # The settings a user of GNU screen would make: background-colour erase and the
    # alternate screen.
    return screen(home, shell, "defbce on\naltscreen on\n")


@dataclass
class Terminal:
    name: str
    command: object  # (home, shell argv) -> argv
    tiers: dict  # colour mode -> the colour tier the program should use in it
    # What the terminal shows after the end: the screen from before the start ("restored"),
    # or, without an alternate screen, a blank screen with the prompt at the top ("blank").
    after: str = "restored"


@dataclass
class Case:
    terminal: Terminal
    mode: str  # "24-bit": COLORTERM=truecolor in the shell; "indexed": no COLORTERM

    @property
    def tier(self):
        return self.terminal.tiers[self.mode]

    @property
    def name(self):
        return "%s %s" % (self.terminal.name, self.mode)


FULL = {"24-bit": "rgb", "indexed": "256"}

TERMINALS = [
    Terminal("xterm", xterm, FULL),
    Terminal("kitty", kitty, FULL),
    Terminal("alacritty", alacritty, FULL),
    Terminal("rxvt-unicode", urxvt, FULL),
    Terminal("st", st, FULL),
    Terminal("mlterm", mlterm, FULL),
    Terminal("lxterminal", lxterminal, FULL),
    Terminal("qterminal", qterminal, FULL),
    Terminal("tmux", tmux, FULL),
    # TERM=screen.xterm-256color: 256 colours in terminfo, no 24-bit colour, no
    # background-colour erase, and by default no alternate screen.
    Terminal("screen", screen, {"24-bit": "256", "indexed": "256"}, after="blank"),
    Terminal("screen-bce-alt", screen_set_up, {"24-bit": "256", "indexed": "256"}),
    # A terminal that names only 8 colours keeps the terminal's own indexed colours.
    Terminal("xterm-8", xterm_8, {"indexed": "16"}),
]


def cases(names=None):
    out = []
    for t in TERMINALS:
        if names and t.name not in names:
            continue
        for mode in ("24-bit", "indexed"):
            if mode in t.tiers:
                out.append(Case(t, mode))
    return out
