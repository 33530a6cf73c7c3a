"""The terminals of the matrix: how each is started, and what the program should show in it.

Every terminal draws with DejaVu Sans Mono and a steady block cursor (the user's setting that
the program must give back), without scroll bar or menu where it has one.
"""

import os
import struct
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
showTerminalSizeHint=false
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


def gnome_terminal(home, shell):
    # Its server is started through D-Bus: a session bus of the case's own.
    return ["dbus-run-session", "--", "gnome-terminal", "--wait", "--hide-menubar",
            "--geometry=80x25+0+0", "--", *shell]


def xfce4_terminal(home, shell):
    _write(home, ".config/xfce4/terminal/terminalrc", f"""\
[Configuration]
FontName={FONT} 11
MiscCursorBlinks=FALSE
MiscCursorShape=TERMINAL_CURSOR_SHAPE_BLOCK
MiscMenubarDefault=FALSE
MiscToolbarDefault=FALSE
ScrollingBar=TERMINAL_SCROLLBAR_NONE
MiscConfirmClose=FALSE
""")
    return ["xfce4-terminal", "--disable-server", "--geometry=80x25+0+0", "--hide-menubar",
            "--hide-toolbar", "--hide-scrollbar", "-x", *shell]


def konsole(home, shell):
    _write(home, ".local/share/konsole/yagi.profile", f"""\
[Appearance]
Font={FONT},11,-1,5,50,0,0,0,0,0

[Cursor Options]
CursorShape=0

[General]
Name=yagi
Parent=FALLBACK/
ShowTerminalSizeHint=false
TerminalColumns=80
TerminalRows=25

[Scrolling]
ScrollBarPosition=2
""")
    _write(home, ".config/konsolerc", """\
[Desktop Entry]
DefaultProfile=yagi.profile

[KonsoleWindow]
ShowMenuBarByDefault=false
""")
    return ["konsole", "--nofork", "--hide-menubar", "--hide-tabbar", "--profile", "yagi",
            "-e", *shell]


def terminator(home, shell):
    _write(home, ".config/terminator/config", f"""\
[global_config]
  suppress_multiple_term_dialog = True
[profiles]
  [[default]]
    font = {FONT} 11
    use_system_font = False
    cursor_blink = False
    scrollbar_position = hidden
    show_titlebar = False
[layouts]
[plugins]
""")
    return ["terminator", "--no-dbus", "-x", *shell]


def pterm(home, shell):
    return ["pterm", "-geometry", "80x25+0+0", "-fn", "client:%s 11" % FONT, "-sb-", "-e",
            *shell]


def zutty(home, shell):
    # Size 16 (zutty's own default): at 15, zutty makes DejaVu Sans Mono's cells 18 pixels high
    # with the baseline 15 from the top, and the underscore's one row 3 below the baseline falls
    # outside the cell, so no '_' is drawn; at 16 the cells are 20 high, the baseline 16.
    return ["zutty", "-geometry", "80x25", "-font", "DejaVuSansMono", "-fontsize", "16",
            "-e", *shell]


def eterm(home, shell):
    # Without the picture its own theme draws behind the text (one of two, drawn at random at
    # each start): the checks tell an empty cell by its colour.
    return ["Eterm", "-g", "80x25+0+0", "--scrollbar", "0", "--buttonbar", "0",
            "--background-pixmap", "", "-e", *shell]



# foot is a Wayland terminal: it runs in weston, whose X11 backend shows its output as a window
# on the case's display and gives it the keys typed there. The kiosk shell makes foot's window
# fill the output, and weston makes the output follow its X window's size, so the window is sized
# as every other terminal's. It opens at 80x25 cells of 9x18 pixels, the size of DejaVu Sans Mono
# at 15 pixels here (where the font's cells differ, the window is resized to 80x25 as any other).
FOOT_START = r"""
weston --backend=x11-backend.so --use-pixman --shell=kiosk-shell.so --no-config --idle-time=0 \
  --socket=wayland-yagi --width=720 --height=450 &
compositor=$!
while [ ! -S "$XDG_RUNTIME_DIR/wayland-yagi" ]; do
  kill -0 "$compositor" 2> /dev/null || exit 1
  sleep 0.05
done
WAYLAND_DISPLAY=wayland-yagi exec foot --config="$FOOT_CONFIG" "$@"
"""

# The mouse pointer is drawn by weston into its output, over the cells: foot is given a cursor
# theme whose every pointer is one transparent pixel.
POINTER_NAMES = ["left_ptr", "default", "xterm", "text", "top_left_corner", "top_right_corner",
                 "bottom_left_corner", "bottom_right_corner", "left_side", "right_side",
                 "top_side", "bottom_side", "hand2", "pointer"]


def _transparent_cursor():
    """An Xcursor file of one image of nominal size 24: a single transparent pixel."""
    image = 0xfffd0002
    header = struct.pack("<4sIII", b"Xcur", 16, 0x10000, 1)
    toc = struct.pack("<III", image, 24, 16 + 12)
    chunk = struct.pack("<IIIIIIIIII", 36, image, 24, 1, 1, 1, 0, 0, 0, 0)
    return header + toc + chunk


def foot(home, shell):
    folder = os.path.join(home, ".icons", "transparent", "cursors")
    os.makedirs(folder, exist_ok=True)
    for name in POINTER_NAMES:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(_transparent_cursor())
    config = _write(home, ".config/foot/foot.ini", f"""\
font={FONT}:pixelsize=15
dpi-aware=no
pad=0x0
initial-window-size-chars=80x25
[cursor]
style=block
blink=no
[csd]
preferred=none
""")
    return ["env", "FOOT_CONFIG=" + config, "XCURSOR_THEME=transparent", "bash", "-c",
            FOOT_START, "foot", *shell]

SSH_START = r"""
set -e
d="$TT_DIR/ssh"
mkdir -p "$d"
ssh-keygen -q -N '' -t ed25519 -f "$d/host"
ssh-keygen -q -N '' -t ed25519 -f "$d/user"
cp "$d/user.pub" "$d/authorized"
# A spare port is free when it is chosen, but another process may take it before the server
# binds it: then the server fails at once, and another port is tried.
for try in 1 2 3 4 5; do
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat > "$d/sshd_config" <<END
Port $port
ListenAddress 127.0.0.1
HostKey $d/host
AuthorizedKeysFile $d/authorized
PidFile $d/sshd.pid
UsePAM no
StrictModes no
PasswordAuthentication no
KbdInteractiveAuthentication no
AcceptEnv TT_DIR LANG LC_ALL
PrintMotd no
PrintLastLog no
END
# The server's own folder for its unprivileged part, where it runs as root.
[ "$(id -u)" != 0 ] || mkdir -p /run/sshd
/usr/sbin/sshd -f "$d/sshd_config" -E "$d/sshd.log" && break
[ "$try" != 5 ] || exit 1
done
# The client starts once the server takes connections.
python3 -c '
import socket, sys, time
end = time.time() + 20
while time.time() < end:
    try:
        socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1).close()
        sys.exit(0)
    except OSError:
        time.sleep(0.05)
sys.exit(1)' "$port"
ssh_command="ssh -E $d/ssh.log -p $port -i $d/user -o StrictHostKeyChecking=no -o UserKnownHostsFile=$d/known -o SendEnv=TT_DIR -o SendEnv=LANG -o SendEnv=LC_ALL"
"""


def ssh(home, shell):
    # sshd on a spare port with its own host key and configuration, then ssh to it in xterm.
    script = SSH_START + 'exec $ssh_command -tt 127.0.0.1 "%s"\n' % " ".join(shell)
    return xterm(home, ["bash", "-c", script])


def mosh(home, shell):
    # mosh through the same kind of ssh; it passes no environment, so the shell is told its
    # folder on its command line.
    script = SSH_START + ('exec mosh --ssh="$ssh_command" 127.0.0.1 -- env TT_DIR="$TT_DIR" %s\n'
                          % " ".join(shell))
    return xterm(home, ["bash", "-c", script])


def xterm_latin1(home, shell):
    # The locale de_DE.ISO-8859-1, built into the case's folder (LOCPATH); xterm takes its
    # 8-bit character set from it.
    return xterm(home, shell)


@dataclass
class Terminal:
    name: str
    command: object  # (home, shell argv) -> argv
    tiers: dict  # colour mode -> the colour tier the program should use in it
    # What the terminal shows after the end: the screen from before the start ("restored"),
    # or, without an alternate screen, a blank screen with the prompt at the top ("blank").
    after: str = "restored"
    # The environment beyond the stage's own (LANG and LC_ALL C.UTF-8).
    env: dict = field(default_factory=dict)
    # The locale to build with localedef into the case's folder (LOCPATH), "" for none.
    locale: str = ""
    # The character set the program writes in: the fixtures' cells whose glyph it lacks show
    # a stand-in, which is not compared.
    charset: str = "utf-8"
    # The xdotool search terms that find the terminal's window (the largest of those found).
    window: tuple = ("--name", ".")
    # The window is clicked once its shell shows: weston gives its client the keyboard on a
    # click, where under load it now and then gives it to no client when the window is focused.
    click_to_focus: bool = False
    # Run only when named (scripts/test-terminals foot), not in the whole stage: with half a
    # dozen cases at once on two cores weston now and then does not take the window's resize to
    # 80x24 (4 of 24 foot cases tried so).
    by_name_only: bool = False
    # Checks that fail in this terminal for a reason found and not mended yet: check -> the
    # reason. They are shown as "known" with the reason, and do not fail the stage.
    known: dict = field(default_factory=dict)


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
    Terminal("gnome-terminal", gnome_terminal, FULL),
    Terminal("xfce4-terminal", xfce4_terminal, FULL),
    # konsole takes a size asked for without growing its window; it names itself, and is not asked.
    Terminal("konsole", konsole, FULL),
    Terminal("terminator", terminator, FULL),
    # TERM=xterm: 8 colours in the entry, so the indexed mode keeps the terminal's own 16.
    Terminal("pterm", pterm, {"24-bit": "rgb", "indexed": "16"}),
    Terminal("zutty", zutty, FULL),
    # TERM=Eterm: 8 colours, the brights through bold; Eterm shows no UTF-8.
    Terminal("eterm", eterm, {"indexed": "16"}, charset="ascii"),
    Terminal("eterm-c", eterm, {"indexed": "16"}, env={"LANG": "C", "LC_ALL": "C"},
             charset="ascii"),
    Terminal("ssh", ssh, FULL),
    # mosh has no alternate screen: the end leaves the screen blank. It carries out neither the
    # repeat nor the moves to the start of a row, and names itself as no terminal that does.
    Terminal("mosh", mosh, FULL, after="blank"),
    Terminal("xterm-latin1", xterm_latin1, FULL,
             env={"LANG": "de_DE.ISO-8859-1", "LC_ALL": "de_DE.ISO-8859-1"},
             locale="de_DE.ISO-8859-1", charset="latin-1"),
    # TERM=foot names 24-bit colour (Tc), so the indexed mode has the exact palette too. weston
    # names its window only in _NET_WM_NAME, which xdotool's search by name does not read.
    Terminal("foot", foot, {"24-bit": "rgb", "indexed": "rgb"},
             window=("--class", "Weston Compositor"), click_to_focus=True, by_name_only=True),
]


def cases(names=None):
    out = []
    for t in TERMINALS:
        if names and t.name not in names:
            continue
        if not names and t.by_name_only:
            continue
        for mode in ("24-bit", "indexed"):
            if mode in t.tiers:
                out.append(Case(t, mode))
    return out
