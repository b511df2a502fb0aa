"""End-to-end tests of the real program on a real X display (Xvfb with
openbox), with real X input, against the virtual board.

    desktop_test.py BUILD_DIR [unittest arguments]

Each test has its own display, session bus, settings folder and board. A
test that cannot start its desktop fails and says why; none passes without
having run."""

import functools
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import DesktopSession, DesktopUnavailable, wait_for  # noqa: E402

BUILD_DIR = None

MAIN = "Control Panel - VXB2710"
CONSOLE = "Debugger Window"
REGISTERS = "VX2710 Register Details"
# The caption of the program's message boxes.
APPLICATION = "VXB2710"
# A line the program sends for sure, to mark where an action's traffic ends.
SYNCHRONIZE = "Synchronize"
MARKER = "rd\r"


def with_program_output(cls):
    """A failing test's report carries the program's own output, which goes
    with the session's folder."""

    def noting(method):
        @functools.wraps(method)
        def run(self):
            try:
                method(self)
            except BaseException as e:
                e.add_note(self.desktop.program_output())
                raise

        return run

    for name in ["setUp", *unittest.defaultTestLoader.getTestCaseNames(cls)]:
        setattr(cls, name, noting(getattr(cls, name)))
    return cls


@with_program_output
class DesktopTest(unittest.TestCase):
    def setUp(self):
        self.desktop = DesktopSession(BUILD_DIR)
        self.addCleanup(self.desktop.stop)
        try:
            self.desktop.start()
        except DesktopUnavailable as e:
            self.fail("cannot start a display for the desktop tests: %s" % e)

    def open_console(self):
        """View > Debugger Dialog... from the keyboard, as a user would."""
        d = self.desktop
        d.activate(d.main_window)
        d.key("alt+v")
        d.key("d")
        return d.wait_window(CONSOLE)

    def open_register_details(self):
        """F2 in the console, as a user would."""
        d = self.desktop
        d.activate(self.open_console())
        d.key("F2")
        return d.wait_window(REGISTERS)

    def exit_program(self):
        """File > Exit from the keyboard; the program's exit status."""
        d = self.desktop
        d.activate(d.main_window)
        d.key("alt+f")
        d.key("x")
        return d.wait_program_end()

    def sent_by(self, action):
        """What action puts on the wire, closed by a click on Synchronize."""
        d = self.desktop
        start = len(d.board.wire())
        action()
        d.click(*d.centre_of(SYNCHRONIZE))
        return d.board.wire_after(start, MARKER)

    def test_new_console_takes_the_focus_and_typed_lines_reach_the_board(self):
        d = self.desktop
        for attempt in range(4):
            console = self.open_console()
            d.wait_active(console)
            start = len(d.board.wire())
            d.type("ver")
            d.key("Return")
            self.assertEqual(d.board.wait_wire("\r", start)[:4], "ver\r", "attempt %d" % attempt)
            d.key("Escape")
            wait_for(lambda: not d.windows(CONSOLE), "the console to close")

    def test_f2_in_the_console_opens_the_register_details(self):
        self.open_register_details()

    def test_reset_and_synchronize_keys_in_the_console_only_edit(self):
        d = self.desktop
        d.activate(self.open_console())
        start = len(d.board.wire())
        d.type("v")
        d.key("ctrl+r")
        d.key("ctrl+s")
        d.type("er")
        d.key("Return")
        d.board.wait_wire("\r", start)
        self.assertEqual(d.board.wire()[start:], "ver\r")

    def test_a_click_on_enable_aecd_writes_register_5(self):
        d = self.desktop
        self.assertEqual(self.sent_by(lambda: d.click(*d.centre_of("Acoustic echo canceller: Enable (AECD)"))), "wr 020a\r")

    def test_space_on_a_focused_box_writes_like_a_click(self):
        d = self.desktop
        box = "Acoustic echo canceller: Enable (AECD)"
        d.atspi("do", box, "SetFocus")
        self.assertEqual(self.sent_by(lambda: d.key("space")), "wr 020a\r")

    def test_a_wheel_notch_writes_only_to_a_focused_slider(self):
        d = self.desktop
        slider = "Receive volume: RVol"
        self.assertEqual(self.sent_by(lambda: (d.move(*d.centre_of(slider)), d.click(*d.centre_of(slider), button=4))
                                      [-1]), "")
        d.atspi("do", slider, "SetFocus")
        # One notch is one step, written once: RVol 4 becomes 3.
        self.assertEqual(self.sent_by(lambda: d.click(*d.centre_of(slider), button=4)), "wr a300\r")

    def test_the_accessible_toggle_action_writes_like_a_click(self):
        d = self.desktop
        self.assertEqual(self.sent_by(lambda: d.atspi("do", "Network echo canceller: Enable (NECD)", "Toggle")), "wr 010a\r")

    def test_keys_typed_while_a_script_runs_reach_the_entry_once(self):
        d = self.desktop
        script = os.path.join(d.tmp, "slow.txt")
        paused = ["delay 3000", "pause", "wr a400"]
        cases = [
            # (script, typed while it runs, answer the pause box, typed after it, the wire)
            (["delay 3000"], ["ver", "Return"], False, [], "ver\r"),
            # Typed before the box came up: they reach the entry, and the
            # line runs after the script.
            (paused, ["ver", "Return"], True, [], "wr a400\rver\r"),
            (paused, ["ve"], True, ["r", "Return"], "wr a400\rver\r"),
        ]
        console = self.open_console()
        for lines, during, pause, after, wire in cases:
            with open(script, "w") as f:
                f.write("\n".join(lines) + "\n")
            d.activate(console)
            start = len(d.board.wire())
            d.type("script " + script)
            d.key("Return")
            for keys in during:
                d.key(keys) if keys == "Return" else d.type(keys)
            if pause:
                box = d.wait_window(APPLICATION)
                d.wait_active(box)
                d.key("Return")
                wait_for(lambda: not d.windows(APPLICATION), "the pause box to close")
                d.activate(console)
            for keys in after:
                d.key(keys) if keys == "Return" else d.type(keys)
            d.board.wait_wire(wire, start)
            # Whatever else ran would come before this marker line.
            d.type("rd")
            d.key("Return")
            self.assertEqual(d.board.wire_after(start, MARKER), wire, lines)

    def test_window_places_come_back_in_the_next_run(self):
        d = self.desktop
        registers = self.open_register_details()
        console = d.wait_window(CONSOLE)
        # Places of our own, away from where the window manager puts windows.
        d.x(["xdotool", "windowmove", "--sync", str(d.main_window), "40", "60"])
        d.x(["xdotool", "windowsize", "--sync", str(console), "600", "300"])
        d.x(["xdotool", "windowmove", "--sync", str(console), "660", "90"])
        d.x(["xdotool", "windowmove", "--sync", str(registers), "80", "560"])
        places = {name: d.geometry(d.wait_window(name)) for name in (MAIN, CONSOLE, REGISTERS)}
        self.assertEqual(self.exit_program(), 0)

        d.start_program()
        self.open_register_details()
        self.assertEqual({name: d.geometry(d.wait_window(name)) for name in places}, places)

    def test_a_place_off_every_screen_is_ignored(self):
        d = self.desktop
        self.assertEqual(self.exit_program(), 0)
        far = {"MainWindowX": "-4000", "MainWindowY": "300", "ConsoleX": "5000", "ConsoleY": "5000",
               "ConsoleWidth": "600", "ConsoleHeight": "300", "RegisterDetailsX": "200", "RegisterDetailsY": "-3000"}
        d.write_settings({"Windows": far})

        d.start_program()
        self.open_register_details()
        for name in (MAIN, CONSOLE, REGISTERS):
            x, y, width, height = d.geometry(d.wait_window(name))
            self.assertTrue(0 <= x and x + width <= 1280 and 0 <= y and y + height <= 1024,
                            "%s at %d,%d %dx%d" % (name, x, y, width, height))

    def assert_a_lost_display_keeps_the_run(self, lose, relayed=False):
        """The program opens COM3 from the console, then loses its display by
        lose(): it ends, and the settings hold this run's port and places."""
        d = self.desktop
        self.assertEqual(self.exit_program(), 0)
        self.assertEqual(d.settings()["Comm"]["Port"], "1")
        # COM3 has a board of its own: what reaches its wire shows that the
        # port of this run differs from the stored one.
        com3 = d.start_board("com3")
        d.start_program(extra_env={"VXB2710_COM3": com3.link}, relayed=relayed)
        console = self.open_console()
        d.x(["xdotool", "windowsize", "--sync", str(console), "600", "300"])
        d.activate(console)
        d.type("open 3")
        d.key("Return")
        d.type("ver")
        d.key("Return")
        # Lines run in order, so "open 3" has run and COM3 is open.
        com3.wait_wire("ver\r")

        lose()
        status = d.wait_program_end()
        self.assertGreaterEqual(status, 0, "ended by signal %d" % -status)
        settings = d.settings()
        self.assertEqual(settings["Comm"]["Port"], "3")
        windows = settings["Windows"]
        self.assertEqual((windows["ConsoleWidth"], windows["ConsoleHeight"]), ("600", "300"))
        for entry in ("MainWindowX", "MainWindowY", "ConsoleX", "ConsoleY"):
            self.assertIn(entry, windows)

    def test_a_display_that_goes_away_ends_the_program_and_keeps_the_port(self):
        self.assert_a_lost_display_keeps_the_run(self.desktop.stop_display)

    def test_a_display_that_stops_taking_what_the_program_draws_ends_it_and_keeps_the_port(self):
        d = self.desktop

        def typed_until_the_end():
            if d.program.poll() is not None:
                return True
            # The key reaches the program; what it draws of it no longer
            # reaches the display, and nothing has told it so yet.
            d.type("x")
            return False

        def break_the_line():
            d.relay.break_line()
            wait_for(typed_until_the_end, "the program to end")

        self.assert_a_lost_display_keeps_the_run(break_the_line, relayed=True)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    BUILD_DIR = os.path.abspath(sys.argv.pop(1))
    unittest.main()
