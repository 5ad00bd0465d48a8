#!/usr/bin/python3
"""The web page end to end, in a real headless chromium driven by chromedriver.

browser_test.py PAGE NATIVE_BUILD [--shuffle [SEED]] [--case TEXT]...: PAGE is
build-web/hdrvue.html, NATIVE_BUILD the native build folder (its terminal_screen shows what the
terminal build shows, for the same picture and keys). Each case runs on a freshly loaded page and
downloads into a folder of its own, so that the cases pass in any order: --shuffle runs them in
an order drawn from SEED (a random one when none is given, printed first, so that a failing order
can be run again), --case only those whose name holds TEXT. Prints a line per case and, last,
"N passed, N failed"; exits non-zero when any case failed.
"""
import argparse
import base64
import io
import random
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys



def Arguments():
    parser = argparse.ArgumentParser(description="The web page's cases in headless chromium.")
    parser.add_argument("page")
    parser.add_argument("native_build")
    parser.add_argument("--shuffle", nargs="?", type=int, const=-1, metavar="SEED",
                        help="run the cases in an order drawn from SEED (drawn at random when not given)")
    parser.add_argument("--case", action="append", default=[], metavar="TEXT",
                        help="run only the cases whose name holds TEXT (may be given more than once)")
    return parser.parse_args()


ARGUMENTS = Arguments()
PAGE, NATIVE_BUILD = os.path.abspath(ARGUMENTS.page), os.path.abspath(ARGUMENTS.native_build)
SAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "samples")
WAIT_S = 20  # generous: a loaded machine


class Failure(Exception):
    pass


def StartBrowser(profile, downloads):
    options = webdriver.ChromeOptions()
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
                 "--window-size=1200,900", "--js-flags=--expose-gc"]:  # gc(): a collection when a test asks
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})  # the console, for the driver's log
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # chromium refuses to run its sandbox as root
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    DownloadInto(driver, downloads)
    return driver


def DownloadInto(driver, downloads):
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})


def WaitUntil(what, condition):
    deadline = time.monotonic() + WAIT_S
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.01)
    raise Failure("never came: " + what)


# The page's grid: each row's text, and each cell's text colour and background from its run.
GRID_SCRIPT = """
return [...document.querySelectorAll('#screen .row')].map(row => {
  let fg = '', bg = '';
  for (const run of row.children) {
    const cells = [...run.textContent].length;
    fg += (+run.dataset.fg).toString(16).repeat(cells);
    bg += (+run.dataset.bg).toString(16).repeat(cells);
  }
  return [row.textContent, fg, bg];
});"""


def Grid(driver):
    return driver.execute_script(GRID_SCRIPT)


def RowText(driver, row):  # counted from 1, as on the PC
    return Grid(driver)[row - 1][0]


def Status(driver):
    return driver.find_element(By.ID, "status").text


def WaitForRow(driver, row, text):
    WaitUntil(f"row {row} showing {text!r}", lambda: text in RowText(driver, row))


def WaitForEnd(driver):
    return WaitUntil("the run's end", lambda: Status(driver))


# The report's screen is drawn in steps: the hint box below first, then the report box, whose
# bottom edge (where the prompt box had its own) is the last thing drawn before the program waits.
REPORT_DRAWN = [(21, "Press any key"), (17, "╝")]


def WaitForRows(driver, conditions):
    for row, text in conditions:
        WaitForRow(driver, row, text)


def WaitForReport(driver):
    WaitForRows(driver, REPORT_DRAWN)


def FileNames(driver):
    return [link.text for link in driver.find_elements(By.CSS_SELECTOR, "#files a")]


def OpenPage(driver, pictures=("VGA256.PCX",)):
    driver.get("file://" + PAGE)
    WaitForRow(driver, 15, "Type a .PCX file name")
    for picture in pictures:
        driver.find_element(By.ID, "picture").send_keys(os.path.join(os.path.abspath(SAMPLES), picture))
    WaitUntil("the pictures listed", lambda: sorted(FileNames(driver)) == sorted(pictures))
    driver.execute_script("document.getElementById('screen').focus()")  # a click would be the mouse's


def Type(driver, keys):
    ActionChains(driver).send_keys(keys).perform()


# Returns once the page has handled the input and the window changes sent before: mouse movements
# and a resize reach the page in the next frame (or the one after, for those that came as it
# began), and what the page put off to a task of its own then runs before this script's own.
SETTLED_SCRIPT = """
const done = arguments[arguments.length - 1];
requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done)));"""


def Settled(driver):
    driver.execute_async_script(SETTLED_SCRIPT)


def Expect(condition, message):
    if not condition:
        raise Failure(message)


def TerminalScreen(folder, conditions, keys):
    """The terminal build's 25 rows (text, colours, backgrounds), its cursor and its exit code,
    once its rows show what the conditions (row, text) say, in turn."""
    until = [str(part) for condition in conditions for part in condition]
    lines = subprocess.run([os.path.join(NATIVE_BUILD, "terminal_screen"), folder, *until, "--", *keys],
                           check=True, capture_output=True, text=True).stdout.split("\n")
    return [lines[3 * n:3 * n + 3] for n in range(25)], [int(n) for n in lines[75].split()], int(lines[76])


def PageCursor(driver):
    """The page's cursor cell, counted from 1; None while it is hidden."""
    return driver.execute_script("""
const cursor = document.getElementById('cursor'), screen = document.getElementById('screen').getBoundingClientRect();
const row = document.querySelector('#screen .row').getBoundingClientRect(), place = cursor.getBoundingClientRect();
return cursor.hidden ? null : [Math.floor((place.top - row.top) / row.height) + 1,
                               Math.round((place.left - row.left) / (row.width / 80)) + 1];""")


def ExpectSameCells(page, terminal):
    for row, ((page_text, page_fg, page_bg), (text, fg, bg)) in enumerate(zip(page, terminal), 1):
        Expect(page_text == text, f"row {row} text\n page     {page_text!r}\n terminal {text!r}")
        Expect(page_bg == bg, f"row {row} backgrounds\n page     {page_bg}\n terminal {bg}")
        # A blank shows only its background on a terminal: its text colour is the terminal's pen.
        for column, (glyph, a, b) in enumerate(zip(text, page_fg, fg), 1):
            Expect(glyph == " " or a == b, f"row {row} column {column} {glyph!r}: text colour {a} on the page, {b}")


def Downloaded(downloads, name):
    """The bytes of a download into the case's own folder, once it is there whole (chromium gives
    it its name when it is done); the file is removed, so that the next download of the name is
    a new file again."""
    path = os.path.join(downloads, name)
    WaitUntil("the download of " + name, lambda: os.path.exists(path)
              and not any(entry.endswith(".crdownload") for entry in os.listdir(downloads)))
    with open(path, "rb") as file:
        data = file.read()
    os.remove(path)
    return data


def Download(driver, name, downloads):
    driver.find_element(By.LINK_TEXT, name).click()
    return Downloaded(downloads, name)


# The PC's sixteen colours as its CGA, EGA and VGA showed them in text: black, blue, green, cyan,
# red, magenta, brown, light grey, then their bright forms.
PC_COLOURS = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
              (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
              (255, 85, 255), (255, 255, 85), (255, 255, 255)]
# Each run of the grid: its colour numbers, its text colour as drawn, and its row's backgrounds.
CELL_COLOURS_SCRIPT = """
return [...document.querySelectorAll('#screen .row > span')].map(run => [+run.dataset.fg, +run.dataset.bg,
  getComputedStyle(run).color, getComputedStyle(run.parentNode).getPropertyValue('--cells')]);"""


def PromptLikeTheTerminal(driver, downloads):
    """The prompt with a name being typed, cell for cell and with its cursor, as in the terminal,
    each cell drawn in the PC's own colours."""
    folder = tempfile.mkdtemp()
    terminal, cursor, _ = TerminalScreen(folder, [(16, "CGA")], ["CGA"])
    OpenPage(driver, [])
    Type(driver, "CGA")
    WaitForRow(driver, 16, "CGA")
    ExpectSameCells(Grid(driver), terminal)
    Expect(PageCursor(driver) == cursor, f"the cursor at {PageCursor(driver)} on the page, {cursor} on the terminal")
    for fg, bg, colour, cells in driver.execute_script(CELL_COLOURS_SCRIPT):
        Expect(colour == "rgb(%d, %d, %d)" % PC_COLOURS[fg], f"colour {fg} drawn {colour}")
        Expect("rgb(%d,%d,%d)" % PC_COLOURS[bg] in cells.replace(" ", ""), f"background {bg} not among the row's {cells}")
    shutil.rmtree(folder)


# (what is typed on the page, what an xterm sends for it): keys in the field that the page and the
# terminal build must show alike, cursor included.
FIELD_KEYS = [
    ("A  ", "A  "),  # the spaces change no cell: only the cursor moves
    ("&lt;<&amp;>", "&lt;<&amp;>"),  # what a page's markup would take as its own
    (Keys.DELETE + Keys.INSERT + Keys.HOME + Keys.END + Keys.PAGE_UP, "\x1b[3~\x1b[2~\x1b[H\x1b[F\x1b[5~"),
]


def FieldKeysLikeTheTerminal(driver, downloads):
    for typed, sent in FIELD_KEYS:
        folder = tempfile.mkdtemp()
        terminal, cursor, _ = TerminalScreen(folder, [(15, "Type a .PCX file name")], [sent])
        shutil.rmtree(folder)
        OpenPage(driver, [])
        Type(driver, typed)
        try:
            WaitUntil("the field and cursor as the terminal's",
                      lambda: Grid(driver)[15][0] == terminal[15][0] and PageCursor(driver) == cursor)
        except Failure:
            raise Failure(f"after {sent!r}: row 16 {Grid(driver)[15][0]!r}, cursor {PageCursor(driver)} on the page;"
                          f" {terminal[15][0]!r}, {cursor} on the terminal")
        ExpectSameCells(Grid(driver), terminal)


def PickFromList(driver, picture):
    driver.find_element(By.CSS_SELECTOR, f'#files .pick[data-name="{picture}"]').click()


def ReportLikeTheTerminal(driver, downloads, picture, typed, picked=False):
    """The report box cell for cell as the terminal build shows it for the typed name, and the
    same .RPT bytes; picked: the picture's button in the files list gives the name instead."""
    folder = tempfile.mkdtemp()
    shutil.copy(os.path.join(SAMPLES, picture), folder)
    terminal, _, code = TerminalScreen(folder, REPORT_DRAWN, [typed, "\r"])
    Expect(code == 0, f"the terminal build ended with {code}")
    report = os.path.splitext(picture)[0] + ".RPT"
    OpenPage(driver, [picture])
    if picked:
        Expect(driver.find_element(By.ID, "picture").get_property("value").endswith(picture),
               "the picker does not say what was added")
        PickFromList(driver, picture)
    else:
        Type(driver, typed + Keys.ENTER)
    WaitForReport(driver)
    ExpectSameCells(Grid(driver), terminal)
    with open(os.path.join(folder, report), "rb") as file:
        Expect(Download(driver, report, downloads) == file.read(), "the downloaded report differs from the native one")
    Type(driver, "q")  # at once after the click on the download, as a person may
    Expect(WaitForEnd(driver) == "hdrvue ended with exit code 0", "status: " + Status(driver))
    shutil.rmtree(folder)


def Screen(driver):
    return driver.find_element(By.ID, "screen")


def MouseCases(driver, downloads):
    OpenPage(driver)
    Type(driver, "VGA256")
    ActionChains(driver).move_to_element(Screen(driver)).click().perform()
    WaitForReport(driver)
    driver.execute_script("window.movements = 0; document.getElementById('screen').addEventListener('mousemove', () => ++movements)")
    ActionChains(driver).move_by_offset(120, 60).move_by_offset(-200, -100).perform()
    Settled(driver)
    WaitUntil("the movements taken by the program", lambda: driver.execute_script("return movements > 0 && hdrvue.waiting()"))
    Expect("Press any key" in RowText(driver, 21) and not Status(driver), "a movement closed the report")
    ActionChains(driver).click().perform()
    Expect(WaitForEnd(driver) == "hdrvue ended with exit code 0", "status: " + Status(driver))
    # A right click gives the prompt up: nothing is read or written.
    OpenPage(driver)
    Type(driver, "VGA256")
    ActionChains(driver).move_to_element(Screen(driver)).context_click().perform()
    Expect(WaitForEnd(driver) == "hdrvue ended with exit code 0", "status: " + Status(driver))
    Expect(FileNames(driver) == ["VGA256.PCX"], f"files after giving up: {FileNames(driver)}")


def KeyCases(driver, downloads):
    # (what is typed, what the field then shows): editing and the PC's extended keys.
    # The browser acts on none of them (Backspace would go back, F5 load the page again): each
    # key's event reaches the document with its default action prevented.
    cases = [
        ("VGA2567" + Keys.BACKSPACE, "VGA256"),
        ("A" + Keys.ARROW_UP + Keys.F1 + Keys.PAGE_DOWN + Keys.F5, "AH;Q?"),  # an extended key types its scan code's letter
    ]
    for keys, field in cases:
        OpenPage(driver)
        driver.execute_script("window.keysLeft = []; document.addEventListener('keydown', event => "
                              "{ if (!event.defaultPrevented) keysLeft.push(event.key); })")
        Type(driver, keys)
        WaitUntil(f"the field showing {field!r}", lambda: RowText(driver, 16)[21:57].rstrip() == field)
        left = driver.execute_script("return window.keysLeft")
        Expect(left == [], f"keys left to the browser: {left}")
    Type(driver, Keys.BACKSPACE * 4 + Keys.ENTER)  # the last field, back to "A"
    Expect(WaitForEnd(driver).startswith("hdrvue ended with exit code 1: hdrvue: A.PCX: cannot open"),
           "after Backspace: " + Status(driver))


def EscGivesUp(driver, downloads):
    OpenPage(driver)
    Type(driver, "VGA" + Keys.ESCAPE)
    Expect(WaitForEnd(driver) == "hdrvue ended with exit code 0", "status: " + Status(driver))
    Expect(FileNames(driver) == ["VGA256.PCX"], f"files after Esc: {FileNames(driver)}")


def MissingPicture(driver, downloads):
    OpenPage(driver)
    Type(driver, "NOPE" + Keys.ENTER)
    status = WaitForEnd(driver)
    Expect(status == "hdrvue ended with exit code 1: hdrvue: NOPE.PCX: cannot open: No such file or directory",
           "status: " + status)


def CtrlCBreaks(driver, downloads):
    OpenPage(driver)
    Type(driver, "VG")
    ActionChains(driver).key_down(Keys.CONTROL).send_keys("c").key_up(Keys.CONTROL).perform()
    Expect(WaitForEnd(driver) == "hdrvue ended with exit code 255", "status: " + Status(driver))
    Expect("^C" in "".join(row[0] for row in Grid(driver)), "no ^C on the screen")


PASTE_SCRIPT = """
const data = new DataTransfer();
data.setData('text/plain', arguments[0]);
document.getElementById('screen').dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true}));"""


def PasteWaitsForTheBuffer(driver, downloads):
    pasted = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd"  # 40: more than the buffer and the field hold
    OpenPage(driver)
    driver.execute_script(PASTE_SCRIPT, pasted)
    WaitUntil("the field full", lambda: RowText(driver, 16)[21:57] == pasted[:36])
    Type(driver, Keys.ENTER)
    Expect(WaitForEnd(driver).startswith(f"hdrvue ended with exit code 1: hdrvue: {pasted[:36]}.PCX: cannot open"),
           "status: " + Status(driver))


def LongPasteEndsThePrompt(driver, downloads, length):
    """A paste of any length and Enter: the page keeps what the program has no room for yet, so
    no key is lost and the Enter at its end confirms the first 36 characters."""
    OpenPage(driver)
    driver.execute_script(PASTE_SCRIPT, "Z" * length + "\n")
    Expect(WaitForEnd(driver).startswith(f"hdrvue ended with exit code 1: hdrvue: {'Z' * 36}.PCX: cannot open"),
           "status: " + Status(driver))


# Drops files named arguments[0], each holding the bytes of base64 arguments[1], on the page.
DROP_SCRIPT = """
const data = new DataTransfer(), bytes = Uint8Array.from(atob(arguments[1]), c => c.charCodeAt(0));
for (const name of [].concat(arguments[0])) data.items.add(new File([bytes], name));
document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));"""


def SampleBytes(picture):
    with open(os.path.join(SAMPLES, picture), "rb") as file:
        return base64.b64encode(file.read()).decode()


def DroppedPicture(driver, downloads):
    """A picture dropped anywhere on the page goes into the folder of the running program, where
    it is found whatever the letter case typed, and its report takes the case of its name."""
    OpenPage(driver, [])
    driver.execute_script(DROP_SCRIPT, "dropped.pcx", SampleBytes("EGA16.PCX"))
    WaitUntil("the dropped picture listed", lambda: FileNames(driver) == ["dropped.pcx"])
    Type(driver, "DROPPED" + Keys.ENTER)
    WaitForReport(driver)
    Expect(FileNames(driver) == ["dropped.pcx", "dropped.rpt"], f"files: {FileNames(driver)}")


def SecondRunWithoutReload(driver, downloads):
    """Run again runs on the folder the page keeps: its report, written over the first run's for
    another picture of the same name, is listed and downloads as the new one."""
    OpenPage(driver)
    driver.execute_script("window.firstRun = true")  # gone if the page were loaded again
    for picture, mode in [("VGA256.PCX", b"7:VGA Lo 256-color"), ("CGA2.PCX", b"1:CGA Hi 2-color")]:
        if picture != "VGA256.PCX":
            driver.execute_script(DROP_SCRIPT, "VGA256.PCX", SampleBytes(picture))
            driver.find_element(By.ID, "again").click()
            WaitUntil("a new run", lambda: not Status(driver))
            WaitForRow(driver, 15, "Type a .PCX file name")
        Type(driver, "VGA256" + Keys.ENTER)
        WaitForReport(driver)
        Expect(FileNames(driver) == ["VGA256.PCX", "VGA256.RPT"], f"files: {FileNames(driver)}")
        Expect(mode in Download(driver, "VGA256.RPT", downloads), f"the report of {picture} does not say {mode}")
        Type(driver, "q")
        Expect(WaitForEnd(driver) == "hdrvue ended with exit code 0", "status: " + Status(driver))
    Expect(driver.execute_script("return window.firstRun") is True, "the page was loaded again")


def FocusShown(driver, downloads):
    """The note below the screen says how to move the focus on while the screen has it, asks for
    the click that gives it back while it has not, and says nothing once the run has ended."""
    OpenPage(driver)
    note = driver.find_element(By.ID, "focusnote")
    Expect("Ctrl+. moves on" in note.text, f"with the focus, the note says {note.text!r}")
    driver.execute_script("document.getElementById('screen').blur()")
    Expect(note.text == "Click the screen to type.", f"without the focus, the note says {note.text!r}")
    driver.execute_script("document.getElementById('screen').focus()")
    Type(driver, Keys.ESCAPE)
    WaitForEnd(driver)
    driver.execute_script("document.getElementById('screen').blur()")
    Expect(note.text == "", f"after the program has ended, the note says {note.text!r}")


def FocusKey(driver, back=False):
    keys = [Keys.CONTROL] + ([Keys.SHIFT] if back else [])
    chain = ActionChains(driver)
    for key in keys:
        chain.key_down(key)
    chain.send_keys(".")
    for key in reversed(keys):
        chain.key_up(key)
    chain.perform()


def ActiveId(driver):
    return driver.execute_script("return document.activeElement.id")


def FocusKeyLeavesTheScreen(driver, downloads):
    """Tab is the program's, so Ctrl+. moves the focus on from the screen to what follows it (the
    list of files), and with Shift to what comes before it ("Choose files"); the program hears
    nothing of it and runs on."""
    OpenPage(driver)
    Type(driver, "V" + Keys.TAB)
    WaitUntil("the V in the field", lambda: RowText(driver, 16)[21:57].rstrip() == "V")
    Expect(ActiveId(driver) == "screen", f"Tab moved the focus to {ActiveId(driver)!r}")
    FocusKey(driver)
    follows = driver.execute_script("""
const active = document.activeElement, screen = document.getElementById('screen');
return active !== screen && !!(screen.compareDocumentPosition(active) & Node.DOCUMENT_POSITION_FOLLOWING)""")
    Expect(follows, f"Ctrl+. left the focus on {driver.execute_script('return document.activeElement.outerHTML')[:80]!r}")
    driver.execute_script("document.getElementById('screen').focus()")
    FocusKey(driver, back=True)
    Expect(ActiveId(driver) == "picture", f"Ctrl+Shift+. moved the focus to {ActiveId(driver)!r}")
    Expect(RowText(driver, 16)[21:57].rstrip() == "V" and not Status(driver),
           f"the program heard the focus key: {RowText(driver, 16)!r}, {Status(driver)!r}")


def FirstClickFocuses(driver, downloads):
    """The first click on the screen of a run that has had no key yet, which a person makes to
    begin, only gives the screen the focus (it has it from the start): the run goes on and takes
    the name typed next; after that a click is the left button, which confirms. The same in a
    run begun with Run again."""
    OpenPage(driver)
    for begun in ["with the page", "with Run again"]:
        ActionChains(driver).move_to_element(Screen(driver)).click().perform()
        Type(driver, "VGA256")
        try:
            WaitUntil("the name typed after the first click", lambda: RowText(driver, 16)[21:57].rstrip() == "VGA256")
        except Failure:
            raise Failure(f"a run begun {begun}: after its first click, row 16 {RowText(driver, 16)!r},"
                          f" status {Status(driver)!r}")
        ActionChains(driver).move_to_element(Screen(driver)).click().perform()
        WaitForReport(driver)
        Type(driver, "q")
        WaitForEnd(driver)
        driver.find_element(By.ID, "again").click()
        WaitForRow(driver, 15, "Type a .PCX file name")


# Names of pictures, and why the prompt cannot take the name a picture's button would type
# (None: it can).
TYPED_NAMES = [
    ("A" * 32 + ".PCX", None),  # the field's 36 characters, whole
    ("\u00c7A.PCX", None),  # Ç is the PC's code 128, which the field takes
    ("A" * 33 + ".PCX", "the name is longer than the prompt's 36 characters"),
    ("caf\u00e9.pcx", 'the prompt cannot take "\u00e9"'),  # é is in the code page, above what the field takes
    ("\u753b.pcx", 'the prompt cannot take "\u753b"'),  # not in the code page
]


def ReportButtonsThatCannotType(driver, downloads):
    """A picture whose name the prompt cannot take keeps its download link, and its Report button
    is disabled with the reason beside it; typed into the prompt, such a name is indeed not
    opened, where each name whose button works is reported."""
    OpenPage(driver, [])
    names = [name for name, _ in TYPED_NAMES]
    driver.execute_script(DROP_SCRIPT, names, SampleBytes("CGA2.PCX"))
    WaitUntil("the pictures listed", lambda: sorted(FileNames(driver)) == sorted(names))
    for name, why in TYPED_NAMES:
        pick = driver.find_element(By.CSS_SELECTOR, f'#files .pick[data-name="{name}"]')
        entry = pick.find_element(By.XPATH, "..").text
        Expect(pick.is_enabled() == (why is None), f"{name}: the button is {'en' if pick.is_enabled() else 'dis'}abled")
        Expect(why is None or f"({why})" in entry, f"{name}: the entry says {entry!r}, not why")
    for name, why in TYPED_NAMES:
        if why is None:
            PickFromList(driver, name)
            WaitForReport(driver)
            Type(driver, "q")
        else:
            driver.execute_script(PASTE_SCRIPT, name + "\n")
        status = WaitForEnd(driver)
        Expect(("cannot open" in status) == (why is not None), f"{name} typed into the prompt: {status!r}")
        driver.find_element(By.ID, "again").click()
        WaitForRow(driver, 15, "Type a .PCX file name")


def FocusingClick(driver, downloads):
    """A click that gives the screen the focus is no mouse button: the field keeps what was typed
    (a left button would confirm it, or end the program with none), and the keys go on."""
    for typed in ["VGA256", ""]:
        OpenPage(driver)
        Type(driver, typed)
        WaitUntil(f"the field showing {typed!r}", lambda: RowText(driver, 16)[21:57].rstrip() == typed)
        driver.execute_script("document.getElementById('picture').focus()")
        ActionChains(driver).move_to_element(Screen(driver)).click().perform()
        # A key after the click lands in the field only if the click (taken in order before it)
        # left the prompt waiting.
        Type(driver, "7")
        try:
            WaitUntil("the key after the click in the field", lambda: RowText(driver, 16)[21:57].rstrip() == typed + "7")
        except Failure:
            raise Failure(f"after the focusing click with {typed!r} typed: row 16 {RowText(driver, 16)!r},"
                          f" status {Status(driver)!r}")
        Type(driver, Keys.BACKSPACE + "VGA256"[len(typed):] + Keys.ENTER)
        WaitForReport(driver)


# Once the next click's event is over (a listener of the window's hears it last), a key is
# pressed, dispatched to whatever has the focus then, as a person's key right after the click
# would go.
KEY_AFTER_CLICK_SCRIPT = """
const key = arguments[0];
addEventListener('click', () => document.activeElement.dispatchEvent(
  new KeyboardEvent('keydown', {key, bubbles: true, cancelable: true})), {once: true});"""


def KeyRightAfterClick(driver, downloads):
    """A key pressed right after a click on a download, a file's in the list or the picture's
    PNG, or on a picture's Report button, goes to the program, however soon it comes."""
    OpenPage(driver)
    WaitForView(driver, "VGA256.PCX")
    png = WaitUntil("the PNG link", lambda: (lambda link: link.is_displayed() and link)(driver.find_element(By.ID, "viewpng")))
    for typed, link, name in [("V", driver.find_element(By.LINK_TEXT, "VGA256.PCX"), "VGA256.PCX"), ("G", png, "VGA256.PNG")]:
        driver.execute_script(KEY_AFTER_CLICK_SCRIPT, typed)
        link.click()
        Downloaded(downloads, name)
        WaitUntil(f"the key after the click on {name} in the field", lambda: typed in RowText(driver, 16)[21:57])
    Expect(RowText(driver, 16)[21:57].rstrip() == "VG", f"the field: {RowText(driver, 16)!r}")
    OpenPage(driver)  # the key after the Report button's name and Enter closes the report
    driver.execute_script(KEY_AFTER_CLICK_SCRIPT, "x")
    PickFromList(driver, "VGA256.PCX")
    Expect(WaitForEnd(driver) == "hdrvue ended with exit code 0", f"after the report: {Status(driver)!r}")
    Expect(FileNames(driver) == ["VGA256.PCX", "VGA256.RPT"], f"files: {FileNames(driver)}")


def SetViewport(driver, width, height, zoom):
    """The window's inner size in CSS pixels, and device pixels to one of them (a zoom)."""
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": zoom, "mobile": False})
    WaitUntil(f"a {width}x{height} window", lambda: driver.execute_script(
        "return [innerWidth, innerHeight, devicePixelRatio]") == [width, height, zoom])
    Settled(driver)  # the page refitted to it


# The geometry of the page: whether it scrolls, each hook's rectangle, the grid's rows and font.
LAYOUT_SCRIPT = """
const page = document.documentElement, rect = id => document.getElementById(id).getBoundingClientRect();
const rows = [...document.querySelectorAll('#screen .row')].map(row => row.getBoundingClientRect());
return {scrolls: page.scrollWidth > page.clientWidth || page.scrollHeight > page.clientHeight || scrollY > 0,
        page: [page.scrollWidth, page.clientWidth, page.scrollHeight, page.clientHeight, scrollY],
        rects: Object.fromEntries(['screen', 'picture', 'files', 'status', 'again'].map(id => [id, rect(id).toJSON()])),
        rows: rows.map(row => [row.top, row.height * devicePixelRatio, row.width]),
        font: parseFloat(getComputedStyle(document.getElementById('screen')).fontSize) * devicePixelRatio};"""

# (width, height, zoom): the window sizes, and one zoomed in, whose pixels are not whole CSS pixels.
WINDOWS = [(640, 480, 1), (800, 600, 1), (1280, 900, 1), (1920, 1080, 1), (1280, 900, 1.25)]
README_WINDOW = (800, 600, 1)


def BoxSideGaps(screenshot, driver, column, rows, zoom):
    """Screen pixel rows, down a box's side (its line character in column, counted from 1, in
    rows first to last), where no stroke of the line's colour crosses the cell."""
    from PIL import Image
    image = Image.open(screenshot).convert("RGB")
    first, last = driver.execute_script("""
const rows = document.querySelectorAll('#screen .row');
return [rows[arguments[0] - 1].getBoundingClientRect().toJSON(), rows[arguments[1] - 1].getBoundingClientRect().toJSON()];""",
                                        rows[0], rows[1])
    cell = first["width"] / 80
    left, right = int(zoom * (first["left"] + cell * (column - 1))), int(zoom * (first["left"] + cell * column))
    top, bottom = int(zoom * (first["top"] + first["height"] / 2)), int(zoom * (last["top"] + last["height"] / 2))
    background = image.getpixel((left, top))
    return [y for y in range(top, bottom)
            if all(sum(abs(a - b) for a, b in zip(image.getpixel((x, y)), background)) < 120 for x in range(left, right))]


# Whether the page would still fit the window with the grid's font a device pixel larger.
LARGER_FITS_SCRIPT = """
const screen = document.getElementById('screen'), font = screen.style.fontSize, row = screen.style.getPropertyValue('--row');
const pixels = Math.round(parseFloat(font) * devicePixelRatio) + 1;
screen.style.fontSize = pixels / devicePixelRatio + 'px';
screen.style.setProperty('--row', Math.round(pixels * 1.2) / devicePixelRatio + 'px');
const page = document.documentElement, fits = page.scrollWidth <= innerWidth && page.scrollHeight <= innerHeight;
screen.style.fontSize = font;
screen.style.setProperty('--row', row);
return fits;"""


def ExpectLargestFit(driver, window):
    layout = driver.execute_script(LAYOUT_SCRIPT)
    Expect(not layout["scrolls"], f"{window}: the page scrolls: {layout['page']}")
    Expect(not driver.execute_script(LARGER_FITS_SCRIPT), f"{window}: the grid would fit a pixel larger")


def PageFitsEveryWindow(driver, downloads):
    """At each window size, the page loaded in it and the window changed under a running page, the
    whole page shows without scrolling, the grid as large as fits in whole pixels, its cells as
    the terminal build's and in proportion, its box lines joined down the rows."""
    folder = tempfile.mkdtemp()
    shutil.copy(os.path.join(SAMPLES, "VGA256.PCX"), folder)
    terminal, _, _ = TerminalScreen(folder, REPORT_DRAWN, ["VGA256", "\r"])
    shutil.rmtree(folder)
    proportions = []
    try:
        for width, height, zoom in WINDOWS:
            window = f"{width}x{height} at {zoom}"
            SetViewport(driver, width, height, zoom)
            OpenPage(driver)  # fitted as it loads, before its program has drawn a row, and not again
            ExpectLargestFit(driver, window + ", the page loaded in it")
            driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
            OpenPage(driver)
            SetViewport(driver, width, height, zoom)
            try:  # refitted as the window changed, once the browser has told the page
                WaitUntil("the page fitted", lambda: not driver.execute_script(LAYOUT_SCRIPT)["scrolls"]
                          and not driver.execute_script(LARGER_FITS_SCRIPT))
            except Failure:
                ExpectLargestFit(driver, window)
            Type(driver, "VGA256" + Keys.ENTER)
            WaitForReport(driver)
            ExpectSameCells(Grid(driver), terminal)
            layout = driver.execute_script(LAYOUT_SCRIPT)
            rows = layout["rows"]
            Expect(abs(layout["font"] - round(layout["font"])) < 1e-6, f"{window}: a font of {layout['font']} pixels")
            # Layout keeps sizes to 1/64 of a CSS pixel, which a zoom's device pixel need not be.
            Expect(max(row[1] for row in rows) - min(row[1] for row in rows) < 1e-6 and
                   abs(rows[0][1] - round(rows[0][1])) <= zoom / 64, f"{window}: rows {sorted({row[1] for row in rows})} pixels high")
            # A row is the font and a fifth to the nearest device pixel, which moves a small grid's
            # proportion by a few hundredths: it is taken as if the row were exact.
            proportions.append(rows[0][2] / (rows[-1][0] + rows[-1][1] / zoom - rows[0][0]) * rows[0][1] / (1.2 * layout["font"]))
            screenshot = os.path.join(downloads, f"page-{width}x{height}.png")
            driver.save_screenshot(screenshot)
            if (width, height, zoom) == README_WINDOW:  # README's picture, in the PC's sixteen colours and few bytes
                from PIL import Image
                Image.open(screenshot).convert("RGB").quantize(16).save(
                    os.path.join(os.path.dirname(PAGE), "hdrvue-page.png"), optimize=True)
            gaps = BoxSideGaps(screenshot, driver, 18, (4, 16), zoom)  # the report box's left side
            Expect(not gaps, f"{window}: the box's side is broken at pixel rows {gaps}")
            Type(driver, "q")
            WaitForEnd(driver)
            for name, rect in driver.execute_script(LAYOUT_SCRIPT)["rects"].items():
                Expect(rect["width"] > 0 and 0 <= rect["left"] and rect["right"] <= width and 0 <= rect["top"]
                       and rect["bottom"] <= height, f"{window}: #{name} at {rect}, outside the window")
            ExpectLargestFit(driver, window)
    finally:
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    Expect(max(proportions) - min(proportions) < 0.02 * max(proportions), f"the grid's proportions: {proportions}")


# Where the page's parts are: the screen, the picture's place, the list of files, the status line.
PLACES_SCRIPT = """
return Object.fromEntries(['screen', 'viewpanel', 'folder', 'ending'].map(id =>
  [id, document.getElementById(id).getBoundingClientRect().toJSON()]));"""
# The room left below the list of files, its margin and the page's own taken out.
ROOM_BELOW_SCRIPT = """
const folder = document.getElementById('folder');
return innerHeight - folder.getBoundingClientRect().bottom - parseFloat(getComputedStyle(folder).marginBottom)
       - parseFloat(getComputedStyle(document.body).marginBottom);"""


def ListTakesTheRoom(driver, downloads):
    """At 800x600 the list of files takes the room the window has below the screen and the
    picture's place, down to the window's bottom; nothing moves when the first picture is added,
    nor when the list grows long."""
    try:
        OpenPage(driver, [])
        SetViewport(driver, 800, 600, 1)
        before = driver.execute_script(PLACES_SCRIPT)
        below = driver.execute_script(ROOM_BELOW_SCRIPT)
        Expect(abs(below) < 1, f"{below} pixels below the list of files")
        Expect(before["folder"]["top"] >= max(before["screen"]["bottom"], before["viewpanel"]["bottom"]),
               f"the list at {before['folder']}, above the screen's or the picture's end")
        for added in ["the first picture", "a thousand files"]:
            if added == "the first picture":
                driver.find_element(By.ID, "picture").send_keys(os.path.abspath(os.path.join(SAMPLES, "VGA256.PCX")))
                WaitForView(driver, "VGA256.PCX")
            else:
                driver.execute_script(DROP_SCRIPT, [f"P{n:04}.PCX" for n in range(1000)], SampleBytes("CGA2.PCX"))
                WaitUntil("a thousand files listed", lambda: len(FileNames(driver)) == 1001)
            Settled(driver)
            after = driver.execute_script(PLACES_SCRIPT)
            moved = [place for place in before if after[place] != before[place]]
            Expect(not moved, f"with {added}, moved: " + ", ".join(f"{place} {before[place]} to {after[place]}" for place in moved))
    finally:
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def SevereLog(driver):
    return [entry["message"] for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]


def NormalRunQuiet(driver, downloads):
    """A normal run, and a second one, leave no error in the browser's console and no blinking
    cursor on the last screen."""
    OpenPage(driver)
    SevereLog(driver)  # what came before this page's runs
    Type(driver, "VGA256" + Keys.ENTER)
    WaitForReport(driver)
    Type(driver, "q")
    WaitForEnd(driver)
    Expect(PageCursor(driver) is None, f"a cursor at {PageCursor(driver)} after the end")
    driver.find_element(By.ID, "again").click()
    WaitForRow(driver, 15, "Type a .PCX file name")
    Type(driver, Keys.ESCAPE)
    WaitForEnd(driver)
    Expect(PageCursor(driver) is None, f"a cursor at {PageCursor(driver)} after the second end")
    errors = SevereLog(driver)
    Expect(not errors, f"console errors: {errors}")


# Whether a collection leaves none of the modules: a weak reference holds its module until the
# task that looked at it is over, so the count is taken in a task of its own.
COLLECTED_SCRIPT = """
const done = arguments[arguments.length - 1];
gc();
setTimeout(() => done(modules.filter(module => module.deref()).length === 0));"""


def RunsLeaveNothing(driver, downloads):
    """Each finished run's module is collected: a weak reference to it is cleared by a collection."""
    OpenPage(driver)
    driver.execute_script("window.modules = []")
    for _ in range(4):
        WaitForRow(driver, 15, "Type a .PCX file name")
        driver.execute_script("modules.push(new WeakRef(run.module))")
        Type(driver, Keys.ESCAPE)
        WaitForEnd(driver)
        driver.find_element(By.ID, "again").click()
    WaitForRow(driver, 15, "Type a .PCX file name")
    Type(driver, Keys.ESCAPE)
    WaitForEnd(driver)
    try:
        WaitUntil("the finished runs' modules collected", lambda: driver.execute_async_script(COLLECTED_SCRIPT))
    except Failure:
        raise Failure(f"{driver.execute_script('return modules.filter(module => module.deref()).length')} of 4"
                      " finished runs' modules still alive after collections")


# Ways a run can fail that the test makes, each by taking away what the runtime calls (a function
# the test made would throw in the driver's own context, which the page never hears of): the
# page's input under the running program, and the WebAssembly the program starts with.
ABORTS = [
    ("an error out of the program", "run.take = undefined", Keys.ENTER),
    ("a program that cannot start", "window.realInstantiate = WebAssembly.instantiate;"
     "WebAssembly.instantiate = undefined; document.getElementById('again').click()", None),
]


def AbortedRunEnds(driver, downloads):
    """Every way a run ends shows on the status line and offers Run again, which runs anew."""
    for name, script, key in ABORTS:
        OpenPage(driver)
        if key is None:
            Type(driver, Keys.ESCAPE)
            WaitForEnd(driver)
        driver.execute_script(script)
        if key is not None:
            Type(driver, key)
        try:
            status = WaitForEnd(driver)
        except Failure:
            raise Failure(f"{name}: no status; console {SevereLog(driver)}")
        Expect(status.startswith("hdrvue stopped") and "is not a function" in status, f"{name}: status {status!r}")
        Expect(driver.find_element(By.ID, "again").is_displayed(), f"{name}: no Run again")
        driver.execute_script("if (window.realInstantiate) WebAssembly.instantiate = realInstantiate")
        driver.find_element(By.ID, "again").click()
        WaitForRow(driver, 15, "Type a .PCX file name")
        Type(driver, "VGA256" + Keys.ENTER)
        WaitForReport(driver)


def ManyFilesListed(driver, downloads):
    """A thousand files dropped at once are all listed (tools/webbench times it)."""
    OpenPage(driver, [])
    names = [f"P{n:04}.PCX" for n in range(1000)]
    driver.execute_script(DROP_SCRIPT, names, SampleBytes("CGA2.PCX"))
    WaitUntil("a thousand files listed", lambda: len(FileNames(driver)) == 1000)
    Expect(FileNames(driver) == names, "the listing is not the thousand names in order")
    Type(driver, "P0999" + Keys.ENTER)
    WaitForReport(driver)
    Expect(len(FileNames(driver)) == 1001 and "P0999.RPT" in FileNames(driver), "the report not listed")


# Drops named files and a folder (which cannot be read) on the page, as a browser gives them.
DROP_NAMES_SCRIPT = """
const drop = new Event('drop', {bubbles: true, cancelable: true});
const files = arguments[0].map(name => new File([new Uint8Array([10])], name));
files.push({name: 'folder', arrayBuffer: () => Promise.reject(new DOMException('a folder', 'NotReadableError'))});
Object.defineProperty(drop, 'dataTransfer', {value: {files}});
document.body.dispatchEvent(drop);"""


def BadNamesRefused(driver, downloads):
    """Names that cannot be a file of the folder are refused with a word on the page, and nothing
    is written for them; a name starting with a dot is a file like any other."""
    OpenPage(driver, [])
    SevereLog(driver)
    bad = ["../evil.pcx", "a/b.pcx", "..", ".", ""]
    driver.execute_script(DROP_NAMES_SCRIPT, bad + [".dot.pcx"])
    refused = WaitUntil("the refusal", lambda: driver.find_element(By.ID, "refused").text)
    for name in bad + ["folder"]:
        Expect(f'"{name}"' in refused, f"{name!r} is not said to be refused: {refused!r}")
    Expect('".dot.pcx"' not in refused, f"the dot-name refused: {refused!r}")
    WaitUntil("the dot-name listed", lambda: FileNames(driver) == [".dot.pcx"])
    Type(driver, "A")  # a turn of the program, which would list its folder again after a change
    WaitUntil("the field showing A", lambda: RowText(driver, 16)[21:22] == "A")
    Expect(FileNames(driver) == [".dot.pcx"], f"files after a turn: {FileNames(driver)}")
    outside = driver.execute_script("return ['/evil.pcx', '/a', '/pc/a'].filter(path => run.module.FS.analyzePath(path).exists)")
    Expect(not outside, f"written for a refused name: {outside}")
    errors = SevereLog(driver)
    Expect(not errors, f"console errors: {errors}")


def RunAgainOnce(driver, downloads):
    """Run again clicked twice while the run it starts is loading or waiting starts one run."""
    OpenPage(driver)
    Type(driver, Keys.ESCAPE)
    WaitForEnd(driver)
    driver.execute_script("""
window.loads = 0;
const load = createHdrvue;
createHdrvue = options => (++loads, load(options));
const again = document.getElementById('again');
again.click();
again.click();""")
    WaitForRow(driver, 15, "Type a .PCX file name")
    driver.execute_script("document.getElementById('again').click()")  # while the run waits
    Type(driver, "VGA256" + Keys.ENTER)
    WaitForReport(driver)
    Expect(driver.execute_script("return loads") == 1, f"{driver.execute_script('return loads')} runs started")


# Keys typed while the page loads, before its program is running: dispatched to whatever has
# the focus then, as a person's keys would go.
TYPE_AHEAD_SCRIPT = """
document.addEventListener('DOMContentLoaded', () => {
  window.typedBeforeRun = typeof run !== 'undefined' && run !== null && !run.module;
  for (const key of 'VGA') {
    document.activeElement.dispatchEvent(new KeyboardEvent('keydown', {key, bubbles: true, cancelable: true}));
  }
});"""


def KeysTypedWhileLoading(driver, downloads):
    added = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": TYPE_AHEAD_SCRIPT})
    try:
        driver.get("file://" + PAGE)
    finally:
        driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": added["identifier"]})
    Expect(driver.execute_script("return window.typedBeforeRun") is True,
           "the keys were not typed into a run whose program was still loading")
    WaitUntil("the keys typed while loading in the field", lambda: RowText(driver, 16)[21:57].rstrip() == "VGA")


# The picture beside the screen: its file's name, and its pixels as base64 RGBA, read back from
# the canvas for an opaque picture and from the decoder's buffer for one with alpha (a canvas
# keeps colours multiplied by their alpha, which loses them).
VIEW_SCRIPT = """
const canvas = document.getElementById('view'), view = hdrvue.view;
const pixels = view.alpha || !view.width ? view.pixels : canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
let text = '';
for (const byte of pixels || []) text += String.fromCharCode(byte);
return {name: view.name, width: canvas.width, height: canvas.height, alpha: view.alpha, shape: view.shape, pixels: btoa(text),
        note: document.getElementById('viewnote').textContent, size: document.getElementById('viewsize').textContent};"""


def View(driver):
    view = driver.execute_script(VIEW_SCRIPT)
    view["pixels"] = base64.b64decode(view["pixels"])
    return view


def WaitForView(driver, name):
    return WaitUntil(f"{name} beside the screen", lambda: driver.execute_script("return hdrvue.view.name") == name
                     and View(driver))


def PngPixels(png):
    """A PNG's size and its pixels as RGBA, read by Pillow from a path or a file object; and its
    pixel shape (pHYs), if any."""
    from PIL import Image
    with Image.open(png) as image:
        return image.size, image.convert("RGBA").tobytes(), image.info.get("aspect")


def DownloadView(driver, downloads, name):
    link = WaitUntil("the PNG link", lambda: (lambda link: link.is_displayed() and link)(driver.find_element(By.ID, "viewpng")))
    Expect(link.get_attribute("download") == name, f"the PNG is named {link.get_attribute('download')!r}, not {name!r}")
    link.click()
    return PngPixels(io.BytesIO(Downloaded(downloads, name)))


def CorpusFolder(pictures="layouts"):
    """A folder of the generator's pictures of a set (picture_corpus), each with the command line's
    PNG of it; and their names."""
    folder = tempfile.mkdtemp()
    names = subprocess.run([os.path.join(NATIVE_BUILD, "picture_corpus"), folder, pictures], check=True,
                           capture_output=True, text=True).stdout.split()
    # The command line's PNG of each, beside it (the damaged one ends the run with exit 1).
    subprocess.run([os.path.join(NATIVE_BUILD, "hdrvue"), "--png", *[name + ".PCX" for name in names]], cwd=folder,
                   capture_output=True)
    return folder, names


# Chromium starts ten downloads of a page without asking, and the click on an eleventh starts
# none (it would ask a person whether the page may download many files): a case that downloads
# more loads the page again.
DOWNLOADS_A_PAGE = 10


def PicturesLikeTheCommandLine(driver, downloads):
    """Each layout and palette rule of the decoder's, and a damaged picture, dropped on the page
    while the prompt waits: shown at once on the canvas with the pixels of the command line's
    PNG, and downloaded as a PNG of the same pixels."""
    folder, names = CorpusFolder()
    for number, name in enumerate(names):
        if number % DOWNLOADS_A_PAGE == 0:
            OpenPage(driver, [])
        with open(os.path.join(folder, name + ".PCX"), "rb") as file:
            driver.execute_script(DROP_SCRIPT, name + ".PCX", base64.b64encode(file.read()).decode())
        view = WaitForView(driver, name + ".PCX")
        size, pixels, aspect = PngPixels(os.path.join(folder, name + ".PNG"))
        Expect((view["width"], view["height"]) == size, f"{name}: the canvas is {view['width']}x{view['height']}, not {size}")
        Expect(view["pixels"] == pixels, f"{name}: the {'alpha' if view['alpha'] else 'canvas'} pixels differ from the PNG's")
        downloaded_size, downloaded, shape = DownloadView(driver, downloads, name + ".PNG")
        Expect(downloaded_size == size and downloaded == pixels, f"{name}: the downloaded PNG's pixels differ")
        Expect(shape == aspect, f"{name}: the PNG's pHYs {shape}, the command line's {aspect}")
    Expect("Damaged: data ends at row" in View(driver)["note"], f"the damaged picture says {View(driver)['note']!r}")
    Expect(RowText(driver, 15).find("Type a .PCX file name") >= 0 and not Status(driver), "the prompt no longer waits")
    shutil.rmtree(folder)


# The pictures of picture_corpus's "shapes", each with the shape of its pixels and why it has it:
# the shape of the screen it was made on, or square.
PIXEL_SHAPES = {
    "PHOTO": ("1:1", "24-bit is no display mode"),
    "MONO640": ("1:1", "larger than the 640x200 screen"),
    "VGASCRN": ("5:6", "the 320x200 screen"),
    "SPRITE": ("5:12", "the 640x200 screen"),
    "TEXTURE": ("1:1", "the header names no screen"),
}
# Windows in which a picture of other pixels than square ones is drawn in whole blocks of square
# pixels (the sprite at 1920x1080) and, too large for one block, at its shape's ratio; one zoomed.
SHAPE_WINDOWS = [(800, 600, 1), (1920, 1080, 1), (1280, 900, 1.25)]
# The canvas as drawn: its size in device pixels, and how its pixels are scaled.
DRAWN_SCRIPT = """
const canvas = document.getElementById('view'), box = canvas.getBoundingClientRect();
return [box.width * devicePixelRatio, box.height * devicePixelRatio, getComputedStyle(canvas).imageRendering];"""


def PicturesAtTheirPixelShape(driver, downloads):
    """Each picture is drawn at the shape of its pixels, sharp: in whole blocks of square pixels
    where one fits, else at its shape's own ratio, as the caption says; the caption says the
    shape and why, and the PNG has the command line's pixels and pHYs."""
    folder, names = CorpusFolder("shapes")
    Expect(sorted(names) == sorted(PIXEL_SHAPES), f"the shapes' pictures: {names}")
    drawn = set()  # how the pictures of other pixels than square were drawn: in blocks, at a ratio
    try:
        for window in SHAPE_WINDOWS:
            SetViewport(driver, *window)
            OpenPage(driver, [])
            for name in names:
                with open(os.path.join(folder, name + ".PCX"), "rb") as file:
                    driver.execute_script(DROP_SCRIPT, name + ".PCX", base64.b64encode(file.read()).decode())
                view = WaitForView(driver, name + ".PCX")
                shape, basis = PIXEL_SHAPES[name]
                across, down = map(int, shape.split(":"))
                width, height = view["width"], view["height"]
                said = f"{name} in {window}: {view['size']!r}"
                Expect(view["size"].startswith(f"{name}.PCX: {width}x{height}, ") and
                       f", pixels {shape} ({basis}), shown " in view["size"], said)
                shown = view["size"].rsplit(" shown ", 1)[1].rstrip(".")
                wide, high, rendering = driver.execute_script(DRAWN_SCRIPT)
                Expect(rendering == "pixelated", f"{said}: drawn {rendering}")
                if shown.startswith("at ") and "x" in shown:  # at its shape's ratio, W x H device pixels
                    size = tuple(map(int, shown[3:].split("x")))
                    Expect(abs(wide - size[0]) < 1 and abs(high - size[1]) < 1, f"{said}: drawn {wide}x{high}")
                    Expect(abs(size[0] * height * down - size[1] * width * across) <= width * across + height * down,
                           f"{said}: not at the shape's ratio")
                    drawn.add("at a ratio" if across != down else None)
                elif not shown.startswith("at "):  # each pixel a block of whole square pixels
                    block = tuple(map(int, shown.split("x")))
                    Expect(abs(wide - width * block[0]) < 1 and abs(high - height * block[1]) < 1, f"{said}: drawn {wide}x{high}")
                    Expect(max(block[0] * down, block[1] * across) <= 1.04 * min(block[0] * down, block[1] * across),
                           f"{said}: a block of another shape")
                    drawn.add("in blocks" if across != down else None)
                else:  # a picture of square pixels at a whole fraction of its size
                    fraction = int(shown.split("/")[1])
                    Expect(across == down and abs(wide - width / fraction) < 1 and abs(high - height / fraction) < 1,
                           f"{said}: drawn {wide}x{high}")
                if window == SHAPE_WINDOWS[0]:
                    size, pixels, aspect = PngPixels(os.path.join(folder, name + ".PNG"))
                    downloaded = DownloadView(driver, downloads, name + ".PNG")
                    Expect(downloaded == (size, pixels, aspect), f"{name}: the PNG's pHYs {downloaded[2]}, the command line's {aspect}")
    finally:
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    Expect({"in blocks", "at a ratio"} <= drawn, f"pictures of other pixels than square drawn only {drawn - {None}}")
    shutil.rmtree(folder)


# The CGA's colours as its screen showed them, and the colours of picture_corpus's "cga" pictures
# index by index: the version-5 paint program's own pictures show so (bright cyan, magenta and
# white on black; bright green, red and yellow on blue; cyan, magenta and light grey on cyan, the
# background alike colour 1; white on black in 640x200), with their screens' pixels.
BLACK, BLUE, CYAN, MAGENTA, LIGHT_GREY = (PC_COLOURS[n] for n in [0, 1, 3, 5, 7])
LIGHT_GREEN, LIGHT_CYAN, LIGHT_RED, LIGHT_MAGENTA, YELLOW, WHITE = PC_COLOURS[10:]
CGA_PICTURES = {
    "CGAFSD": ([BLACK, LIGHT_CYAN, LIGHT_MAGENTA, WHITE], "5:6 (the 320x200 screen)"),
    "CGARGBI": ([BLUE, LIGHT_GREEN, LIGHT_RED, YELLOW], "5:6 (the 320x200 screen)"),
    "CGATST1": ([CYAN, CYAN, MAGENTA, LIGHT_GREY], "5:6 (the 320x200 screen)"),
    "CGABW": ([BLACK, WHITE], "5:12 (the 640x200 screen)"),
}


def CgaPicturesInTheirColours(driver, downloads):
    """Pictures with the header bytes the paint program wrote on the CGA show in the CGA's colours
    that its pictures had, at its screens' pixel shapes."""
    folder, names = CorpusFolder("cga")
    Expect(sorted(names) == sorted(CGA_PICTURES), f"the CGA pictures: {names}")
    OpenPage(driver, [])
    for name in names:
        colours, shape = CGA_PICTURES[name]
        with open(os.path.join(folder, name + ".PCX"), "rb") as file:
            driver.execute_script(DROP_SCRIPT, name + ".PCX", base64.b64encode(file.read()).decode())
        view = WaitForView(driver, name + ".PCX")
        palette = driver.execute_script("return Array.from(hdrvue.view.palette)")
        indexed = [tuple(palette[n:n + 3]) for n in range(0, len(palette), 3)]
        shown = {tuple(view["pixels"][n:n + 3]) for n in range(0, len(view["pixels"]), 4)}
        Expect(indexed == colours and shown == set(colours), f"{name}: colours {indexed}, on the canvas {sorted(shown)}")
        Expect(f"pixels {shape}, shown" in view["size"], f"{name}: {view['size']!r}")
    shutil.rmtree(folder)


def PngIndices(png):
    """A PNG's palette, its pixels' indices and the index its tRNS makes clear, read by Pillow from
    a path or a file object; None for a PNG that is not indexed."""
    from PIL import Image
    with Image.open(png) as image:
        return (image.getpalette(), image.tobytes(), image.info.get("transparency")) if image.mode == "P" else None


def DropFile(driver, path):
    with open(path, "rb") as file:
        driver.execute_script(DROP_SCRIPT, os.path.basename(path), base64.b64encode(file.read()).decode())


def TransparentIndex(driver, downloads):
    """The control beside the picture, reached from the screen with the focus key, makes a palette
    index transparent: the canvas shows the checkerboard behind it where that index is and only
    there (a picture whose colours 0 and 1 are both cyan keeps 1), and the PNG is the command
    line's --png --transparent N: indexed, with a tRNS chunk that makes that index alone clear,
    the same pixels read back. The index stays chosen
    for the next picture that has it; a picture with no palette has none to choose, and its PNG
    no clear pixel."""
    cga, _ = CorpusFolder("cga")
    layouts, _ = CorpusFolder()
    native = os.path.join(cga, "CGATST1.PNG")
    _, pixels, _ = PngPixels(native)
    subprocess.run([os.path.join(NATIVE_BUILD, "hdrvue"), "--png", "--transparent", "0", "CGATST1.PCX"], cwd=cga,
                   check=True, capture_output=True)
    _, clear, _ = PngPixels(native)
    palette, indices, transparent = PngIndices(native)
    Expect(transparent == 0 and clear[3::4] == bytes(0 if index == 0 else 255 for index in indices),
           f"the command line's PNG makes {transparent} clear")
    OpenPage(driver, [])
    DropFile(driver, os.path.join(cga, "CGATST1.PCX"))
    WaitForView(driver, "CGATST1.PCX")
    Expect(driver.execute_script("return getComputedStyle(document.getElementById('view')).backgroundImage")
           .startswith("repeating-conic-gradient"), "no checkerboard behind the canvas")
    FocusKey(driver)
    Expect(ActiveId(driver) == "transparent", f"the focus key moved the focus to {ActiveId(driver)!r}")
    Type(driver, Keys.ARROW_DOWN)  # from none to index 0
    view = WaitUntil("index 0 drawn clear", lambda: (lambda view: 0 in view["pixels"][3::4] and view)(View(driver)))
    for pixel, index in enumerate(indices):
        drawn, colour = view["pixels"][pixel * 4:pixel * 4 + 4], pixels[pixel * 4:pixel * 4 + 4]
        Expect(drawn[3] == 0 if index == 0 else drawn == colour, f"pixel {pixel}, index {index}: {list(drawn)} on the canvas")
    link = WaitUntil("the PNG link", lambda: (lambda link: link.is_displayed() and link)(driver.find_element(By.ID, "viewpng")))
    link.click()
    png = io.BytesIO(Downloaded(downloads, "CGATST1.PNG"))
    Expect(PngIndices(png) == (palette, indices, 0), "the PNG's palette, indices or tRNS are not the command line's")
    Expect(PngPixels(png)[1] == clear, "the PNG's pixels are not the command line's")
    DropFile(driver, os.path.join(cga, "CGAFSD.PCX"))  # the next picture with an index 0 keeps it clear
    WaitForView(driver, "CGAFSD.PCX")
    choice = driver.find_element(By.ID, "transparent")
    Expect(choice.get_attribute("value") == "0" and 0 in View(driver)["pixels"][3::4],
           "the index chosen is not kept for the next picture")
    driver.execute_script("document.getElementById('screen').focus()")
    ActionChains(driver).click(choice).perform()  # the pointer offers each colour too
    offered = driver.execute_script("return [...document.getElementById('transparent').options].map(option => option.text)")
    Expect(offered == ["none", "0: #000000", "1: #55ffff", "2: #ff55ff", "3: #ffffff"], f"offered {offered}")
    Type(driver, Keys.ESCAPE)
    DropFile(driver, os.path.join(layouts, "RGB.PCX"))
    WaitForView(driver, "RGB.PCX")
    choice = driver.find_element(By.ID, "transparent")
    Expect(not choice.is_enabled() and choice.get_attribute("value") == "-1", "a picture of no palette has an index chosen")
    _, rgb, _ = DownloadView(driver, downloads, "RGB.PNG")
    Expect(rgb == PngPixels(os.path.join(layouts, "RGB.PNG"))[1], "the PNG of a picture with no palette is not the command line's")
    shutil.rmtree(cga)
    shutil.rmtree(layouts)


# Files that are no picture: an empty one, a line break, a line of text shorter than a header,
# two bytes of a header, a text longer than one.
NOT_PICTURES = {"EMPTY": b"", "BREAK": b"\n", "LINE": b"hello, world, hello\n", "TWO": b"\x0a\x05",
                "TEXT": b"hello, world\n" * 20}


def PictureThatCannotShow(driver, downloads):
    """A file that is no picture the decoder can read says why in the command line's words, with
    no canvas and no PNG."""
    folder = tempfile.mkdtemp()
    OpenPage(driver, [])
    for name, data in NOT_PICTURES.items():
        with open(os.path.join(folder, name + ".PCX"), "wb") as file:
            file.write(data)
        said = subprocess.run([os.path.join(NATIVE_BUILD, "hdrvue"), "-n", "-c", name + ".PCX"], cwd=folder,
                              capture_output=True, text=True).stderr.strip()
        Expect(said.startswith(f"hdrvue: {name}.PCX: not a PCX picture ("), f"the command line says {said!r}")
        driver.execute_script(DROP_SCRIPT, name + ".PCX", base64.b64encode(data).decode())
        note = "Not shown: " + said.split(": ", 2)[2]
        try:
            WaitUntil("the note", lambda: View(driver)["name"] == name + ".PCX" and View(driver)["note"] == note)
        except Failure:
            raise Failure(f"{name}: the page says {View(driver)['note']!r}, the command line {said!r}")
        Expect(not driver.find_element(By.ID, "view").is_displayed(), f"{name}: a canvas shows for no picture")
        Expect(not driver.find_element(By.ID, "viewpng").is_displayed(), f"{name}: a PNG is offered for no picture")
    shutil.rmtree(folder)


# Counts the bytes the page reads of the files it is given, as every read of a file's bytes (of
# the file, or of a slice of it) goes.
COUNT_READS_SCRIPT = """
window.bytesRead = 0;
const read = Blob.prototype.arrayBuffer;
Blob.prototype.arrayBuffer = function () { bytesRead += this.size; return read.call(this); };"""


def HeaderCanUse(picture):
    """What a picture's header lets a decoder use at most: the header, the raster at two bytes a
    byte (a run's count and its byte) and the 256-colour palette with its marker."""
    import struct
    (y_min,), (y_max,) = struct.unpack_from("<h", picture, 6), struct.unpack_from("<h", picture, 10)
    planes, bytes_per_line = struct.unpack_from("<BH", picture, 65)
    return 128 + 2 * bytes_per_line * planes * max(y_max - y_min + 1, 0) + 769


def ReadsWhatTheHeaderCanUse(driver, downloads):
    """A picture given to the page is read once, as far as its header can use and one byte more
    (a file shorter than that whole): not again for a run, which reads its header alone, nor for
    the viewer, which shows it as the command line's PNG does; its download is the whole file."""
    folder = tempfile.mkdtemp()
    with open(os.path.join(SAMPLES, "CGA2.PCX"), "rb") as file:
        picture = file.read()
    files = {"TAIL.PCX": picture + bytes(1 << 20), "SHORT.PCX": picture[:50]}
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as file:
            file.write(data)
    subprocess.run([os.path.join(NATIVE_BUILD, "hdrvue"), "--png", "TAIL.PCX"], cwd=folder, check=True, capture_output=True)
    held = {"TAIL.PCX": HeaderCanUse(picture) + 1, "SHORT.PCX": 50}
    OpenPage(driver, [])
    driver.execute_script(COUNT_READS_SCRIPT)
    driver.find_element(By.ID, "picture").send_keys("\n".join(os.path.join(folder, name) for name in files))
    WaitUntil("the files listed", lambda: sorted(FileNames(driver)) == sorted(files))
    read = driver.execute_script("return bytesRead")
    # TAIL's header, to learn what the rest can be, then as far as that; SHORT whole with its header.
    Expect(read == 128 + held["TAIL.PCX"] + 50, f"{read} bytes read, not the headers and {held}")
    for run in range(2):
        Type(driver, "TAIL" + Keys.ENTER)
        WaitForReport(driver)
        view = WaitForView(driver, "TAIL.PCX")
        for name, size in held.items():
            sizes = driver.execute_script("return [folder.get(arguments[0]).bytes.length, run.module.FS.stat('/pc/' + arguments[0]).size]", name)
            Expect(sizes == [size, min(size, 128)], f"{name}: {sizes[0]} bytes held, {sizes[1]} in the run's folder")
        Type(driver, "q")
        WaitForEnd(driver)
        driver.find_element(By.ID, "again").click()
        WaitForRow(driver, 15, "Type a .PCX file name")
    Expect(driver.execute_script("return bytesRead") == read, f"read again: {driver.execute_script('return bytesRead') - read} bytes")
    _, pixels, _ = PngPixels(os.path.join(folder, "TAIL.PNG"))
    Expect(view["pixels"] == pixels, "TAIL.PCX shows other pixels than the command line's PNG of it")
    Expect(Download(driver, "TAIL.PCX", downloads) == files["TAIL.PCX"], "the download is not the whole file")
    shutil.rmtree(folder)


def ViewerFailureEndsNoRun(driver, downloads):
    """A viewer that fails (made to fail by the test, as by running out of memory) says so beside
    the screen and is replaced; the run goes on, and its report's picture shows."""
    OpenPage(driver)
    WaitForView(driver, "VGA256.PCX")
    driver.execute_script("viewer._ViewPicture = undefined")
    driver.execute_script(DROP_SCRIPT, "CGA2.PCX", SampleBytes("CGA2.PCX"))
    WaitUntil("the failure said", lambda: "is not a function" in View(driver)["note"])
    Type(driver, "CGA2" + Keys.ENTER)
    WaitForReport(driver)
    WaitUntil("the picture from a fresh viewer", lambda: View(driver)["width"] > 0 and not View(driver)["note"])
    Expect(not Status(driver), f"the run ended: {Status(driver)}")


def ReportedPictureShown(driver, downloads):
    """After a report its picture shows, whichever was shown before, at its mode's pixel shape;
    a picture dropped after the run has ended shows too."""
    OpenPage(driver)
    WaitForView(driver, "VGA256.PCX")
    driver.execute_script(DROP_SCRIPT, "CGA2.PCX", SampleBytes("CGA2.PCX"))
    WaitForView(driver, "CGA2.PCX")
    Type(driver, "vga256" + Keys.ENTER)
    WaitForReport(driver)
    view = WaitForView(driver, "VGA256.PCX")
    Expect(view["size"].startswith("VGA256.PCX: 256x64, 7:VGA Lo 256-color, pixels 5:6 (the 320x200 screen), shown "),
           f"caption {view['size']!r}")
    _, pixels, shape = DownloadView(driver, downloads, "VGA256.PNG")
    Expect(pixels == view["pixels"] and shape == (6, 5), f"the download: pixel shape {shape}, pixels alike {pixels == view['pixels']}")
    Type(driver, "q")
    WaitForEnd(driver)
    driver.execute_script(DROP_SCRIPT, "EGA16.PCX", SampleBytes("EGA16.PCX"))
    WaitForView(driver, "EGA16.PCX")


def ViewBesideOrBelow(driver, downloads):
    """The picture beside the screen in a wide window, below it in a narrow one; the page still
    fits the window."""
    try:
        for width, height, placed in [(1600, 900, "beside"), (600, 900, "below")]:
            OpenPage(driver)
            SetViewport(driver, width, height, 1)
            Type(driver, "VGA256" + Keys.ENTER)
            WaitForReport(driver)
            WaitForView(driver, "VGA256.PCX")
            screen, view, scrolls = driver.execute_script("""
const rect = id => document.getElementById(id).getBoundingClientRect().toJSON(), page = document.documentElement;
return [rect('screen'), rect('view'), page.scrollWidth > innerWidth || page.scrollHeight > innerHeight];""")
            where = "beside" if view["left"] >= screen["right"] else "below" if view["top"] >= screen["bottom"] else "over"
            Expect(where == placed, f"{width}x{height}: the picture {where} the screen, not {placed}: {view} {screen}")
            Expect(not scrolls and view["right"] <= width and view["bottom"] <= height, f"{width}x{height}: the page scrolls")
    finally:
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


CASES = [
    ("the prompt and its cursor as the terminal build's", PromptLikeTheTerminal),
    ("spaces, markup characters and the editing keys in the field as the terminal build's", FieldKeysLikeTheTerminal),
    ("the report box and .RPT as the terminal build's (VGA256)",
     lambda d, dl: ReportLikeTheTerminal(d, dl, "VGA256.PCX", "VGA256")),
    ("the report box and .RPT as the terminal build's (CGA2, typed with a dot)",
     lambda d, dl: ReportLikeTheTerminal(d, dl, "CGA2.PCX", "CGA2.")),
    ("a left click confirms, a movement keeps the report, a right click gives up", MouseCases),
    ("Backspace and the extended keys in the field", KeyCases),
    ("Esc gives the prompt up", EscGivesUp),
    ("a missing picture ends with exit 1 and its line", MissingPicture),
    ("Ctrl-C is Ctrl-Break: ^C, exit 255", CtrlCBreaks),
    ("a paste of 40 characters fills the field in order", PasteWaitsForTheBuffer),
    ("a paste of 10,000 characters and Enter ends the prompt", lambda d, dl: LongPasteEndsThePrompt(d, dl, 10000)),
    ("a paste of 100,000 characters and Enter ends the prompt", lambda d, dl: LongPasteEndsThePrompt(d, dl, 100000)),
    ("a picture dropped on the page goes into the folder", DroppedPicture),
    ("a second run without a reload keeps the folder", SecondRunWithoutReload),
    ("a screen without the focus shows it", FocusShown),
    ("a picture picked from the list gives the typed name's report (VGA256)",
     lambda d, dl: ReportLikeTheTerminal(d, dl, "VGA256.PCX", "VGA256", picked=True)),
    ("the click that focuses the screen is no mouse button", FocusingClick),
    ("a key right after a click on a download or a Report button goes to the program", KeyRightAfterClick),
    ("the first click on the screen of a run without a key only focuses it", FirstClickFocuses),
    ("Ctrl+. moves the focus on from the screen, with Shift back", FocusKeyLeavesTheScreen),
    ("a Report button that cannot type its name is disabled, and says why", ReportButtonsThatCannotType),
    ("at 800x600 the list takes the window's room, and nothing moves as files come", ListTakesTheRoom),
    ("the page fits 640x480 to 1920x1080 without scrolling, cells as the terminal's", PageFitsEveryWindow),
    ("a normal run: no console error, no cursor after the end", NormalRunQuiet),
    ("a finished run's module is collected", RunsLeaveNothing),
    ("a run that fails or cannot start ends with its status and Run again", AbortedRunEnds),
    ("a thousand files dropped at once are listed", ManyFilesListed),
    ("names that are not a file of the folder are refused; a dot-name is listed", BadNamesRefused),
    ("Run again twice starts one run", RunAgainOnce),
    ("keys typed while the page loads are kept", KeysTypedWhileLoading),
    ("every layout shows as the command line's PNG, and downloads as one", PicturesLikeTheCommandLine),
    ("each picture drawn at the shape of its pixels, and says it and why", PicturesAtTheirPixelShape),
    ("pictures made on the CGA show in its colours, at its pixel shapes", CgaPicturesInTheirColours),
    ("a transparent index chosen beside the picture: the canvas and the PNG's tRNS", TransparentIndex),
    ("a file that is no picture says why, as the command line does", PictureThatCannotShow),
    ("the reported picture shows after the report, at its pixel shape", ReportedPictureShown),
    ("a viewer that fails ends no run", ViewerFailureEndsNoRun),
    ("a picture is read once, as far as its header can use", ReadsWhatTheHeaderCanUse),
    ("the picture beside the screen, or below it in a narrow window", ViewBesideOrBelow),
]


def FailureText(error):
    """A case's failure as it says it; the browser's in its first line (chromedriver's stack has
    no names), with the step of the case it came from."""
    if isinstance(error, Failure):
        return str(error)
    step = next((frame for frame in reversed(traceback.extract_tb(error.__traceback__))
                 if os.path.abspath(frame.filename) == os.path.abspath(__file__)), None)
    where = f" (at line {step.lineno}, in {step.name}: {step.line})" if step else ""
    return (str(error).strip().splitlines() or [type(error).__name__])[0] + where


def ChosenCases():
    """The cases to run, in the order asked for; and the line that says how they were chosen."""
    cases = [case for case in CASES if not ARGUMENTS.case or any(text in case[0] for text in ARGUMENTS.case)]
    if ARGUMENTS.shuffle is None:
        return cases, None
    seed = ARGUMENTS.shuffle if ARGUMENTS.shuffle >= 0 else random.randrange(1 << 32)
    random.Random(seed).shuffle(cases)
    return cases, f"cases shuffled with seed {seed} (--shuffle {seed} runs this order again)"


def main():
    cases, order = ChosenCases()
    if order:
        print(order)
    scratch = tempfile.mkdtemp()
    driver = StartBrowser(os.path.join(scratch, "profile"), scratch)
    passed = failed = 0
    try:
        for number, (name, case) in enumerate(cases):
            # A download lands in the case's own folder, where no file of an earlier case's can
            # be taken for it.
            downloads = os.path.join(scratch, f"downloads-{number}")
            os.mkdir(downloads)
            try:
                DownloadInto(driver, downloads)
                case(driver, downloads)
                passed += 1
                print("ok   " + name)
            except Exception as error:  # a case's failure, or the browser's: the next case goes on
                failed += 1
                print(f"FAIL {name}: {FailureText(error)}")
            sys.stdout.flush()
    finally:
        driver.quit()
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed or not cases else 0


if __name__ == "__main__":
    sys.exit(main())
