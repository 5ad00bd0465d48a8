#!/usr/bin/python3
"""The web page end to end, in a real headless chromium driven by chromedriver.

browser_test.py PAGE NATIVE_BUILD: PAGE is build-web/hdrvue.html, NATIVE_BUILD the native build
folder (its terminal_screen shows what the terminal build shows, for the same picture and keys).
Each case runs on a freshly loaded page. Prints a line per case and, last, "N passed, N failed";
exits non-zero when any case failed.
"""
import base64
import os
import shutil
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

PAGE, NATIVE_BUILD = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
SAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "samples")
WAIT_S = 20  # generous: a loaded machine


class Failure(Exception):
    pass


def StartBrowser(profile, downloads):
    options = webdriver.ChromeOptions()
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
                 "--window-size=1200,900"]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # chromium refuses to run its sandbox as root
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
    return driver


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


def Download(driver, name, downloads):
    driver.find_element(By.LINK_TEXT, name).click()
    path = os.path.join(downloads, name)
    WaitUntil("the download of " + name, lambda: os.path.exists(path) and not os.path.exists(path + ".crdownload"))
    with open(path, "rb") as file:
        return file.read()


def PromptLikeTheTerminal(driver, downloads):
    """The prompt with a name being typed, cell for cell and with its cursor, as in the terminal."""
    folder = tempfile.mkdtemp()
    terminal, cursor, _ = TerminalScreen(folder, [(16, "CGA")], ["CGA"])
    OpenPage(driver, [])
    Type(driver, "CGA")
    WaitForRow(driver, 16, "CGA")
    ExpectSameCells(Grid(driver), terminal)
    Expect(PageCursor(driver) == cursor, f"the cursor at {PageCursor(driver)} on the page, {cursor} on the terminal")
    shutil.rmtree(folder)


def ReportLikeTheTerminal(driver, downloads, picture, typed):
    """The report box cell for cell as the terminal build shows it, and the same .RPT bytes."""
    folder = tempfile.mkdtemp()
    shutil.copy(os.path.join(SAMPLES, picture), folder)
    terminal, _, code = TerminalScreen(folder, REPORT_DRAWN, [typed, "\r"])
    Expect(code == 0, f"the terminal build ended with {code}")
    report = os.path.splitext(picture)[0] + ".RPT"
    OpenPage(driver, [picture])
    Type(driver, typed + Keys.ENTER)
    WaitForReport(driver)
    ExpectSameCells(Grid(driver), terminal)
    with open(os.path.join(folder, report), "rb") as file:
        Expect(Download(driver, report, downloads) == file.read(), "the downloaded report differs from the native one")
    Type(driver, "q")
    Expect(WaitForEnd(driver) == "hdrvue ended with exit code 0", "status: " + Status(driver))
    shutil.rmtree(folder)


def Screen(driver):
    return driver.find_element(By.ID, "screen")


def MouseCases(driver, downloads):
    OpenPage(driver)
    Type(driver, "VGA256")
    ActionChains(driver).move_to_element(Screen(driver)).click().perform()
    WaitForReport(driver)
    ActionChains(driver).move_by_offset(120, 60).move_by_offset(-200, -100).perform()
    time.sleep(0.2)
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


DROP_SCRIPT = """
const data = new DataTransfer();
data.items.add(new File([Uint8Array.from(atob(arguments[1]), c => c.charCodeAt(0))], arguments[0]));
document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));"""


def DroppedPicture(driver, downloads):
    """A picture dropped anywhere on the page goes into the folder of the running program, where
    it is found whatever the letter case typed, and its report takes the case of its name."""
    OpenPage(driver, [])
    with open(os.path.join(SAMPLES, "EGA16.PCX"), "rb") as file:
        driver.execute_script(DROP_SCRIPT, "dropped.pcx", base64.b64encode(file.read()).decode())
    WaitUntil("the dropped picture listed", lambda: FileNames(driver) == ["dropped.pcx"])
    Type(driver, "DROPPED" + Keys.ENTER)
    WaitForReport(driver)
    Expect(FileNames(driver) == ["dropped.pcx", "dropped.rpt"], f"files: {FileNames(driver)}")


def SecondRunWithoutReload(driver, downloads):
    OpenPage(driver)
    Type(driver, Keys.ESCAPE)
    WaitForEnd(driver)
    driver.execute_script("window.firstRun = true")  # gone if the page were loaded again
    driver.find_element(By.ID, "again").click()
    WaitUntil("a new run", lambda: not Status(driver))
    WaitForRow(driver, 15, "Type a .PCX file name")
    Type(driver, "VGA256" + Keys.ENTER)
    WaitForReport(driver)
    Expect(FileNames(driver) == ["VGA256.PCX", "VGA256.RPT"], f"files: {FileNames(driver)}")
    Type(driver, "q")
    Expect(WaitForEnd(driver) == "hdrvue ended with exit code 0", "status: " + Status(driver))
    Expect(driver.execute_script("return window.firstRun") is True, "the page was loaded again")


def FocusShown(driver, downloads):
    OpenPage(driver)
    note = driver.find_element(By.ID, "focusnote")
    Expect(not note.is_displayed(), "the note shows while the screen has the focus")
    driver.execute_script("document.getElementById('screen').blur()")
    Expect(note.is_displayed(), "nothing shows that the screen lost the focus")


CASES = [
    ("the prompt and its cursor as the terminal build's", PromptLikeTheTerminal),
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
]


def main():
    scratch = tempfile.mkdtemp()
    downloads = os.path.join(scratch, "downloads")
    os.mkdir(downloads)
    driver = StartBrowser(os.path.join(scratch, "profile"), downloads)
    passed = failed = 0
    try:
        for name, case in CASES:
            try:
                case(driver, downloads)
                passed += 1
                print("ok   " + name)
            except Exception as error:  # a case's failure, or the browser's: the next case goes on
                failed += 1
                print(f"FAIL {name}: {error}")
    finally:
        driver.quit()
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
