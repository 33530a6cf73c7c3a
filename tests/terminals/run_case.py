"""Runs the program in one terminal and checks what the terminal shows at each step.

Four runs of the program in the same shell. The first: the entry screen, the result screen
for 145 MHz and 5 elements, the end with Escape, and the shell's screen afterwards. The second:
Ctrl+Z and fg on the result screen, then a new calculation and the break key Ctrl+\\ in its
input line. The third: the window made smaller than 80x25 and large again on the result screen.
The fourth starts in a window of 80x24, as most terminals open: the terminal grows it to 80x25
when asked (and takes its old size back at the end), or the notice says how to go on; the
window is then made 80x25 by hand and the entry screen must show (last, since a terminal may
move its own screen's lines when its size changes).
"""

import os
import time

from PIL import ImageChops

import cells
import screens
from session import Failure, Session, tty_size_of

CHECKS = ["start", "entry", "result", "banner", "driven", "end", "cursor", "suspend", "resume",
          "break", "small", "regrow", "grow", "back"]

# The marker fills rows 1 to 4; the prompt with the typed command stands on row 5.
PROMPT_ROW = 5
COMMAND = "yagi"
ENTRY_CURSOR = (5, 46)


class CaseRun:
    def __init__(self, case, binary, work):
        self.case = case
        self.session = Session(case, binary, work)
        self.results = {}  # check -> "" (pass) or what was wrong
        self.entry = screens.Fixture("entry")
        self.grew = None  # whether the terminal grew the window when asked
        self.result = screens.Fixture("result_145mhz_5")

    def note(self, check, problem):
        self.results[check] = problem
        self.session.step(check + (": " + problem if problem else ""))

    def run(self):
        s = self.session
        try:
            s.start()
            self.before, shown = s.wait_for(self.marker_shown, 10)
            s.step("marker screen")
            if not shown:
                s.save(self.before, "before")
                raise Failure("the marker screen is not to be seen")
            if s.case.terminal.click_to_focus:
                s.click_in()
            self.grid = cells.find_grid(self.before)
            self.palette = cells.palette(self.before, self.grid)
            self.blank = cells.main_colour(self.before, self.grid.box(25, 80))
            self.blank_cell = cells.cell_image(self.before, self.grid, 25, 80)
            self.note("start", "")
            self.first_run()
            self.second_run()
            self.third_run()
            self.fourth_run()
        except Failure as e:
            try:
                s.shot("failure")
            except Failure:
                pass
            for check in CHECKS:
                if check not in self.results:
                    self.note(check, str(e))
                    break
        finally:
            s.stop()
        for check in CHECKS:
            self.results.setdefault(check, "not reached")
        return self.results

    # -- helpers

    def marker_shown(self, image):
        """Whether the marker screen shows, and the prompt below it: the shell prints the
        prompt after the marker, and a terminal shows what it has been sent in order."""
        grid = cells.find_grid(image)
        if grid is None:
            return False
        blank = cells.main_colour(image, grid.box(25, 80))
        return cells.ink(image, grid.box(PROMPT_ROW, 1), blank) > 2

    def settled(self, image, moving=(), seconds=3):
        """The screen once two pictures in a row show the same, but for the cells given (a
        cursor that may blink)."""
        boxes = [self.grid.box(*cell) for cell in moving]
        deadline = time.time() + seconds
        while time.time() < deadline:
            time.sleep(0.05)
            last, image = image, self.session.shot()
            box = ImageChops.difference(last, image).getbbox()
            if box is None or any(b[0] <= box[0] and b[1] <= box[1] and box[2] <= b[2] and
                                  box[3] <= b[3] for b in boxes):
                return image
        raise Failure("the screen did not settle")

    def screen_problems(self, image, fixture, skip=(), only=None):
        skip = set(skip) | screens.stand_in_cells(fixture, self.case.terminal.charset)
        return screens.compare(image, self.grid, fixture, self.case.tier, self.palette,
                               skip=skip, only=only)

    def still(self, check):
        """How long an unchanged screen ends a wait whose failure fails the check: only where
        the check is known to fail in the terminal, which shows the same either way."""
        return 1.0 if check in self.case.terminal.known else None

    def wait_screen(self, fixture, name, skip=(), seconds=8, check=None):
        image, _ = self.session.wait_for(
            lambda im: not self.screen_problems(im, fixture, skip), seconds,
            still=self.still(check))
        self.session.save(image, name)
        return image

    def cursor_frames(self, row, column):
        """The distinct pictures of one cell over a few blink periods."""
        return {cells.cell_image(im, self.grid, row, column) for im in self.session.frames()}

    def wait_ended(self, seconds):
        pid = self.session.program_pid()
        deadline = time.time() + seconds
        while pid is not None and self.session.program_alive(pid):
            if time.time() > deadline:
                return False
            time.sleep(0.1)
        return pid is not None

    def start_program(self):
        # The keys reach the terminal in the order they are sent, and it writes them to the
        # shell in that order: the command is typed and sent at once.
        s = self.session
        s.type(COMMAND)
        s.key("Return")

    def expected_after(self):
        """The cells of the shell's screen once the program has ended: (row, column) -> the
        cell of the screen before the start that it should look like; the cursor's cell."""
        before = self.before
        g = self.grid
        want = {}
        if self.case.terminal.after == "restored":
            prompt_row = PROMPT_ROW + 1
            for row in range(1, cells.ROWS + 1):
                for column in range(1, cells.COLUMNS + 1):
                    want[(row, column)] = cells.cell_image(before, g, row, column)
            want.pop((PROMPT_ROW, len("$ " + COMMAND) + 1))
        else:
            prompt_row = 1
            blank = cells.cell_image(before, g, 25, 80)
            for row in range(1, cells.ROWS + 1):
                for column in range(1, cells.COLUMNS + 1):
                    want[(row, column)] = blank
        want[(prompt_row, 1)] = cells.cell_image(before, g, PROMPT_ROW, 1)
        want[(prompt_row, 2)] = cells.cell_image(before, g, PROMPT_ROW, 2)
        cursor = (prompt_row, 3)
        want.pop(cursor)
        return want, cursor

    def after_problems(self, image, want):
        bad = [cell for cell, picture in want.items()
               if cells.cell_image(image, self.grid, *cell) != picture]
        if not bad:
            return ""
        rows = sorted({r for r, _ in bad})
        return "%d cells differ from the screen expected after the end (rows %s)" % (
            len(bad), ",".join(str(r) for r in rows[:8]) + ("..." if len(rows) > 8 else ""))

    def shell_screen_problem(self, image):
        """What keeps the shell's screen from being back after the program has given it back.

        Where the terminal keeps the screen from before the start, the marker rows are as they
        were and the rows below show nothing in other than the default background (the shell's
        own lines are plain text); where it has no such screen, the screen has been cleared:
        the default background everywhere and nothing below the shell's first three lines.
        """
        g = self.grid
        restored = self.case.terminal.after == "restored"
        first_free = PROMPT_ROW if restored else 1
        marked = []
        for row in range(1, cells.ROWS + 1):
            for column in range(1, cells.COLUMNS + 1):
                if cells.cell_image(image, g, row, column) in self.cursor_pictures:
                    continue  # the shell's cursor on a blank cell
                if row < first_free:
                    same = (cells.cell_image(image, g, row, column) ==
                            cells.cell_image(self.before, g, row, column))
                elif not restored and row >= 4:
                    same = cells.cell_image(image, g, row, column) == self.blank_cell
                else:
                    same = cells.distance(
                        cells.main_colour(image, g.box(row, column)), self.blank) <= 8
                if not same:
                    marked.append(row)
        if not marked:
            return ""
        rows = sorted(set(marked))
        return "%d cells in rows %s still show other than the shell's screen" % (
            len(marked), ",".join(str(r) for r in rows[:8]) + ("..." if len(rows) > 8 else ""))

    def check_result(self, image, prefix=""):
        self.note(prefix + "result", screens.summary(self.screen_problems(image, self.result)))
        if prefix:
            return
        self.note("banner", screens.summary(self.screen_problems(
            image, self.result, only=screens.banner_cells(self.result))))
        self.note("driven", screens.summary(self.screen_problems(
            image, self.result, only=screens.driven_cells(self.result))))

    # -- the two runs

    def first_run(self):
        s = self.session
        row, column = PROMPT_ROW, len("$ " + COMMAND) + 1
        s.type(COMMAND)
        # The shell has echoed the command when its cells show glyphs.
        self.before, echoed = s.wait_for(lambda im: all(
            cells.ink(im, self.grid.box(row, c), self.blank) > 2
            for c in range(3, 3 + len(COMMAND))), 5)
        if not echoed:
            s.save(self.before, "before")
            raise Failure("the shell did not echo the command typed")
        self.before = self.settled(self.before, moving={(row, column)})
        s.save(self.before, "before")
        s.step("echoed")
        cursor_before = self.cursor_frames(row, column)
        self.cursor_pictures = cursor_before - {self.blank_cell}
        s.key("Return")
        image = self.wait_screen(self.entry, "entry", skip={ENTRY_CURSOR}, check="entry")
        self.note("entry", screens.summary(
            self.screen_problems(image, self.entry, skip={ENTRY_CURSOR})))
        s.type("145")
        s.key("Return")
        s.type("5")
        s.key("Return")
        image = self.wait_screen(self.result, "result", check="result")
        self.check_result(image)
        s.key("Escape")
        if not self.wait_ended(5):
            self.note("end", "the program did not end on Escape")
            s.kill_program()
            raise Failure("the program did not end on Escape")
        want, cursor = self.expected_after()
        image, _ = s.wait_for(lambda im: not self.after_problems(im, want), 4,
                              still=self.still("end"))
        s.save(image, "after")
        self.note("end", self.after_problems(image, want))
        self.note("cursor", self.cursor_problem(cursor_before, cursor))

    def cursor_problem(self, before, expected_at):
        """Whether the shell's cursor after the end looks as before the start: the same
        pictures over a few blink periods. It is looked for where it is, not where it should
        be: a cursor in the wrong place is the end check's fault."""
        frames = self.session.frames()
        g = self.grid
        where = expected_at
        varying = [(r, c) for r in range(1, cells.ROWS + 1) for c in range(1, cells.COLUMNS + 1)
                   if len({cells.cell_image(im, g, r, c) for im in frames}) > 1]
        if varying:
            where = varying[0]
        else:
            shown = before - {self.blank_cell}
            found = [(r, c) for r in range(1, cells.ROWS + 1)
                     for c in range(1, cells.COLUMNS + 1)
                     if cells.cell_image(frames[0], g, r, c) in shown]
            if found:
                where = found[0]
        after = {cells.cell_image(im, g, *where) for im in frames}
        if len(before) != len(after):
            return "the cursor %s before the start and %s after the end" % (
                "blinks" if len(before) > 1 else "is steady",
                "blinks" if len(after) > 1 else "is steady")
        if before != after:
            return "the cursor has another shape after the end"
        return ""

    def to_result(self, name):
        s = self.session
        self.start_program()
        self.wait_screen(self.entry, name + "-entry", skip={ENTRY_CURSOR})
        s.type("145")
        s.key("Return")
        s.type("5")
        s.key("Return")
        self.wait_screen(self.result, name + "-result", check="result")

    def second_run(self):
        s = self.session
        self.to_result("second")
        pid = s.program_pid()

        # Ctrl+Z: the job stops and the shell's screen comes back; fg shows the result again.
        s.key("ctrl+z")
        image, _ = s.wait_for(
            lambda im: s.program_stopped(pid) and not self.shell_screen_problem(im), 4,
            still=self.still("suspend"))
        s.save(image, "suspended")
        stopped = s.program_stopped(pid)
        if not stopped:
            self.note("suspend", "Ctrl+Z did not stop the program")
        else:
            problem = self.shell_screen_problem(image)
            self.note("suspend", "the program stopped, but " + problem if problem else "")
        if stopped:
            s.type("fg")
            s.key("Return")
            image = self.wait_screen(self.result, "resumed", check="resume")
            self.note("resume", screens.summary(self.screen_problems(image, self.result)))
        else:
            self.note("resume", "not tried: the program was not stopped")
            # Whatever the keys did, the result screen is brought back for the next checks.
            self.wait_screen(self.result, "not-suspended", seconds=1)

        # The break key, while the input line waits, ends the program at once and gives the
        # shell its screen back.
        s.key("n")
        self.wait_screen(self.entry, "second-entry-again", skip={ENTRY_CURSOR})
        s.key("ctrl+backslash")
        if not self.wait_ended(4):
            self.note("break", "Ctrl+\\ did not end the program")
            s.kill_program()
            return
        image, _ = s.wait_for(lambda im: not self.shell_screen_problem(im), 3,
                              still=self.still("break"))
        s.save(image, "after-break")
        problem = self.shell_screen_problem(image)
        self.note("break", "the program ended, but " + problem if problem else "")

    def third_run(self):
        s = self.session
        self.to_result("third")
        # Smaller than 80x25: the notice; large again: the result screen.
        x, y, w, h = s.geometry()
        small_w = w - round(20 * self.grid.width)
        small_h = h - 5 * self.grid.height
        s.xdo("windowsize", s.window, str(small_w), str(small_h))
        image, _ = s.wait_for(lambda im: not screens.notice_problems(
            im, self.grid, self.blank, 20, 60), 4, still=self.still("small"))
        s.save(image, "small")
        self.note("small", screens.summary(
            screens.notice_problems(image, self.grid, self.blank, 20, 60)))
        s.xdo("windowsize", s.window, str(w), str(h))
        image = self.wait_screen(self.result, "regrown", check="regrow")
        self.note("regrow", screens.summary(self.screen_problems(image, self.result)))
        s.key("Escape")
        if not self.wait_ended(5):
            s.kill_program()

    def shell_size(self):
        """The shell's terminal size, as the shell itself reports it."""
        s = self.session
        try:
            os.remove(os.path.join(s.work, "size"))
        except OSError:
            pass
        s.type('stty size > "$TT_DIR/size"')
        s.key("Return")
        deadline = time.time() + 4
        while time.time() < deadline:
            size = s.tty_size()
            if size:
                return size
            time.sleep(0.1)
        return None

    def fourth_run(self):
        s = self.session
        x, y, w, h = s.geometry()
        s.xdo("windowsize", s.window, str(w), str(h - round(self.grid.height)))
        # The terminal takes its new size in its own time: the shell's terminal has it then.
        if not s.wait_shell_size((24, 80), 8):
            self.note("grow", "the window could not be made 80x24 (%s)" % (s.shell_tty_size(),))
            return
        self.start_program()
        deadline = time.time() + 5
        pid = None
        while time.time() < deadline and pid is None:
            pid = s.program_pid()
            time.sleep(0.1)
        deadline = time.time() + 3
        while pid and time.time() < deadline and tty_size_of(pid) != (25, 80):
            time.sleep(0.1)
        self.grew = bool(pid) and tty_size_of(pid) == (25, 80)
        if self.grew:
            image = self.wait_screen(self.entry, "grown-entry", skip={ENTRY_CURSOR},
                                     check="grow")
            self.note("grow", screens.summary(
                self.screen_problems(image, self.entry, skip={ENTRY_CURSOR})))
        else:
            image, _ = s.wait_for(lambda im: not screens.notice_problems(
                im, self.grid, self.blank, 24, 80), 4, still=self.still("grow"))
            s.save(image, "not-grown")
            problems = screens.notice_problems(image, self.grid, self.blank, 24, 80)
            if problems:
                self.note("grow", "not grown, and the notice: " + screens.summary(problems))
            else:
                # Made 80x25 by hand: the entry screen.
                s.xdo("windowsize", s.window, str(w), str(h))
                image = self.wait_screen(self.entry, "entry-by-hand", skip={ENTRY_CURSOR},
                                         check="grow")
                self.note("grow", screens.summary(
                    self.screen_problems(image, self.entry, skip={ENTRY_CURSOR})))
        s.key("ctrl+backslash")
        if not self.wait_ended(4):
            self.note("back", "Ctrl+\\ did not end the program")
            s.kill_program()
            return
        # The terminal gives the window its size back in its own time: once the shell's terminal
        # has it (or the time is up), the shell is asked.
        want = (24, 80) if self.grew else (25, 80)
        s.wait_shell_size(want, 4)
        size = self.shell_size()
        self.note("back", "" if size == want else "the shell has %s after the end, not %s" % (
            size, want))
