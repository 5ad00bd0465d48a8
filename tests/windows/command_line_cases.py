#!/usr/bin/python3
"""hdrvue.exe under wine against the Linux build, file for file.

command_line_cases.py LINUX_PROGRAM WINDOWS_PROGRAM WINE SCRATCH: each case makes the same fixture
twice in SCRATCH, runs the Linux program in one and hdrvue.exe (through WINE, whose prefix and
server the caller set up) in the other, and compares their standard output, standard error, exit
code and every file the folder then holds, byte for byte. Where a case types a path with '\\' on
Windows, the Linux run types it with '/', and the Windows outputs hold the Windows spelling where
the Linux ones hold the Linux one. The cases only Windows has (device names, what the Windows build
does not do) are held to their own expected outputs. Prints a line per failed case and, last,
"N passed, N failed"; exits non-zero when any case failed.
"""
import os
import shutil
import stat
import subprocess
import sys

LINUX, WINDOWS, WINE, SCRATCH = (os.path.abspath(argument) for argument in sys.argv[1:5])
SAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "samples")
SAMPLE_NAMES = sorted(name for name in os.listdir(SAMPLES) if name.endswith(".PCX"))


def Sample(folder, sample, name=None):
    os.makedirs(folder, exist_ok=True)
    shutil.copyfile(os.path.join(SAMPLES, sample), os.path.join(folder, name or sample))


def AllSamples(root):
    for sample in SAMPLE_NAMES:
        Sample(root, sample)


def Write(path, data):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as file:
        file.write(data)


def SampleBytes(sample):
    with open(os.path.join(SAMPLES, sample), "rb") as file:
        return file.read()


def DcxFile(root):
    """A DCX of two pages, the samples CGA4 and VGA256, its offset list ended by a zero."""
    pages = [SampleBytes("CGA4.PCX"), SampleBytes("VGA256.PCX")]
    header = (987654321).to_bytes(4, "little")
    offset = 4 + 4 * (len(pages) + 1)
    for page in pages:
        header += offset.to_bytes(4, "little")
        offset += len(page)
    Write(os.path.join(root, "FAX.DCX"), header + (0).to_bytes(4, "little") + b"".join(pages))


def OddFiles(root):
    """A non-ASCII name, sub-folders, a read-only report, a folder named as a picture and as a
    report, a file that is no picture, one shorter than a header, a damaged picture."""
    Sample(root, "EGA16.PCX", "Ägypten.pcx")
    Sample(os.path.join(root, "pics", "sub", "deeper"), "CGA4.PCX")
    Sample(os.path.join(root, "pics", "sub"), "VGA16.PCX", "vga16.pcx")
    Sample(os.path.join(root, "pics"), "HERC.PCX")
    Sample(root, "CGA2.PCX", "LOCKED.PCX")
    Write(os.path.join(root, "LOCKED.RPT"), b"an old report\r\n")
    os.chmod(os.path.join(root, "LOCKED.RPT"), 0o444)
    os.makedirs(os.path.join(root, "FOLDER.PCX"))
    Sample(root, "VGA256.PCX", "BLOCKED.PCX")
    os.makedirs(os.path.join(root, "BLOCKED.RPT"))
    Write(os.path.join(root, "TEXT.PCX"), b"not a picture at all, but long enough to hold a header " * 4)
    Write(os.path.join(root, "SHORT.PCX"), SampleBytes("CGA2.PCX")[:60])
    Write(os.path.join(root, "CUT.PCX"), SampleBytes("VGA256.PCX")[:2000])
    Write(os.path.join(root, "OLD.RPT"), b"replaced\r\n")
    Sample(root, "EGALO.PCX", "OLD.PCX")


def DeepFolders(root):
    """A picture deeper than Windows' old path limit of 260 characters."""
    deep = os.path.join(root, *(["a_folder_named_long_enough_to_count"] * 9))
    Sample(deep, "CGA2.PCX")


DEEP = "/".join(["a_folder_named_long_enough_to_count"] * 9)

# Each case: its name, the fixture, the arguments as typed on Linux, the same as typed on Windows
# (None: the same), the sample on standard input (or None), and the pairs of a Linux spelling in
# the Linux outputs and the Windows spelling that stands in its place in the Windows outputs.
CASES = [
    ("every sample", AllSamples, SAMPLE_NAMES, None, None, []),
    ("every sample checked, as PNG", AllSamples, ["-c", "-p"] + SAMPLE_NAMES, None, None, []),
    ("every sample as JSON, no report", AllSamples, ["-j", "-c", "-n"] + SAMPLE_NAMES, None, None, []),
    ("every sample as CSV into a folder", lambda root: (AllSamples(root), os.makedirs(os.path.join(root, "out"))),
     ["--csv", "-o", "out"] + SAMPLE_NAMES, None, None, [("out/", "out\\")]),
    ("names whatever their case, completed", AllSamples, ["cga2", "vga256.", "Egalo.pcx"], None, None, []),
    ("a non-ASCII name", OddFiles, ["ÄGYPTEN", "-p"], None, None, []),
    ("sub-folders typed with '\\'", OddFiles, ["pics/sub/deeper/cga4", "pics/sub/VGA16.PCX"],
     ["pics\\sub\\deeper\\cga4", "pics\\sub\\VGA16.PCX"], None, [("pics/sub/", "pics\\sub\\"), ("deeper/", "deeper\\")]),
    ("a folder walked, joined as Windows joins", OddFiles, ["-r", "pics"], None, None,
     [("pics/", "pics\\"), ("sub/", "sub\\"), ("deeper/", "deeper\\")]),
    ("a folder walked as typed with '/'", OddFiles, ["-r", "pics/", "-c"], None, None, []),
    ("a folder walked with '\\' into an output folder", lambda root: (OddFiles(root), os.makedirs(os.path.join(root, "out"))),
     ["-r", "pics/sub", "-o", "out/", "-p"], ["-r", "pics\\sub", "-o", "out\\", "-p"], None,
     [("pics/sub/", "pics\\sub\\"), ("out/", "out\\"), ("deeper/", "deeper\\")]),
    ("a picture typed with '\\' into an output folder", lambda root: (OddFiles(root), os.makedirs(os.path.join(root, "out"))),
     ["pics/HERC", "-o", "out"], ["pics\\HERC", "-o", "out"], None, [("pics/", "pics\\"), ("out/", "out\\")]),
    ("a read-only report", OddFiles, ["LOCKED"], None, None, []),
    ("a folder without -r", OddFiles, ["FOLDER.PCX", "pics"], None, None, []),
    ("a folder named as a picture, walked", OddFiles, ["-r", "FOLDER.PCX", "TEXT"], None, None, [("FOLDER.PCX/", "FOLDER.PCX\\")]),
    ("a folder where the report goes", OddFiles, ["BLOCKED"], None, None, []),
    ("a report replaced whole", OddFiles, ["OLD"], None, None, []),
    ("no picture, a short file, a damaged picture, a missing one", OddFiles,
     ["-c", "TEXT", "SHORT", "CUT", "MISSING"], None, None, []),
    ("standard input", OddFiles, ["-"], None, "VGA16.PCX", []),
    ("standard input checked, beside a file", OddFiles, ["-c", "-", "LOCKED", "-n"], None, "RGB24.PCX", []),
    ("a path past the old limit", DeepFolders, [DEEP + "/CGA2", "-p"], None, None, []),
    ("every sample as a PNG of square pixels", AllSamples, ["--png-square"] + SAMPLE_NAMES, None, None, []),
    ("a palette given", AllSamples, ["-p", "--palette", "cga1-bright:4", "CGA4", "CGA2"], None, None, []),
    ("a palette that does not fit", AllSamples, ["-c", "--palette", "mono", "VGA256"], None, None, []),
    ("an output folder made, typed with '\\'", AllSamples, ["-o", "made/below", "CGA2", "-p"],
     ["-o", "made\\below", "CGA2", "-p"], None, [("made/below/", "made\\below\\")]),
    ("thumbnails, one filling an empty file in place", lambda root: (AllSamples(root), Write(os.path.join(root, "EMPTY.PNG"), b"")),
     ["--thumbnail", "64", "VGA256.PCX", "EMPTY.PNG"], None, None, []),
    ("a thumbnail typed with '\\'", OddFiles, ["--thumbnail", "128", "pics/sub/vga16.pcx", "pics/sub/thumb.png"],
     ["--thumbnail", "128", "pics\\sub\\vga16.pcx", "pics\\sub\\thumb.png"], None, []),
    ("no thumbnail of a damaged picture", OddFiles, ["--thumbnail", "32", "CUT.PCX", "cut.png"], None, None, []),
    ("digests and verdicts as JSON", AllSamples, ["-j", "-c", "-n", "--checksum", "sha256,md5"] + SAMPLE_NAMES,
     None, None, []),
    ("palettes written, an index transparent", AllSamples,
     ["-p", "--transparent", "0", "--palette-out", "gpl", "VGA256", "CGA4", "RGB24"], None, None, []),
    ("a DCX page by page", DcxFile, ["-c", "-p", "--checksum", "sha1", "FAX.DCX"], None, None, []),
    ("usage: an unknown option", AllSamples, ["-x", "CGA2"], None, None, []),
    ("usage: --png with --no-write", AllSamples, ["-n", "-p", "CGA2"], None, None, []),
    ("usage: JSON and CSV", AllSamples, ["--json", "--csv", "CGA2"], None, None, []),
    ("usage: -o with no folder", AllSamples, ["CGA2", "-o"], None, None, []),
    ("usage: a missing output folder", AllSamples, ["-o", "nowhere", "CGA2"], None, None, []),
    ("usage: standard input twice", AllSamples, ["-", "-"], None, None, []),
    ("usage: no picture", AllSamples, ["-c"], None, None, []),
    ("version", AllSamples, ["--version"], None, None, []),
]

# The cases of Windows alone: arguments, and the standard output, standard error and exit code
# expected ("..." in an output: any text there).
WINDOWS_CASES = [
    ("device names refused as devices", ["NUL", "con.pcx", "COM1", "aux.txt"], "",
     "hdrvue: NUL.PCX: cannot open: NUL is a device, not a file\n"
     "hdrvue: con.pcx: cannot open: CON is a device, not a file\n"
     "hdrvue: COM1.PCX: cannot open: COM1 is a device, not a file\n"
     "hdrvue: aux.txt: cannot open: AUX is a device, not a file\n", 1),
    ("no argument: no text screen", [], "",
     "hdrvue: no picture named: the text screen is not in the Windows build; name pictures (hdrvue --help), "
     "or open the page, hdrvue.html\n", 2),
    ("--show a usage error", ["-s", "CGA2"], "",
     "hdrvue: '--show' is not in the Windows build: it shows pictures on a Linux terminal\n"
     "Try 'hdrvue --help' for more information.\n", 2),
]


def Run(command, folder, stdin_sample):
    """The outputs go to files, not pipes: a process that wine starts beside the program (its
    services, on a server's first use) may keep a pipe open long after the program ended."""
    stdin = open(os.path.join(SAMPLES, stdin_sample), "rb") if stdin_sample else subprocess.DEVNULL
    outputs = os.path.join(SCRATCH, "outputs")
    try:
        with open(outputs + ".out", "w+b") as out, open(outputs + ".err", "w+b") as err:
            code = subprocess.run(command, cwd=folder, stdin=stdin, stdout=out, stderr=err, timeout=120).returncode
            out.seek(0)
            err.seek(0)
            return out.read(), err.read(), code
    finally:
        if stdin_sample:
            stdin.close()


def Files(root):
    """Every path below root, a folder's ending in '/', with a file's bytes and whether it is
    read-only."""
    found = {}
    for folder, folders, files in os.walk(root):
        for name in folders:
            found[os.path.relpath(os.path.join(folder, name), root) + "/"] = None
        for name in files:
            path = os.path.join(folder, name)
            with open(path, "rb") as file:
                found[os.path.relpath(path, root)] = (file.read(), not os.stat(path).st_mode & stat.S_IWUSR)
    return found


def WindowsSpelling(text, pairs):
    for linux, windows in pairs:
        text = text.replace(linux.encode(), windows.encode())
    return text


def Differences(linux, windows):
    said = []
    for what, a, b in zip(("standard output", "standard error", "exit code"), linux, windows):
        if a != b:
            said.append(f"{what}: Linux {a!r}\n    Windows {b!r}")
    return said


def FileDifferences(linux_files, windows_files):
    said = []
    for path in sorted(set(linux_files) | set(windows_files)):
        if path not in windows_files:
            said.append(f"{path}: on Linux only")
        elif path not in linux_files:
            said.append(f"{path}: on Windows only")
        elif linux_files[path] != windows_files[path]:
            said.append(f"{path}: differs")
    return said


def Fresh(name):
    folder = os.path.join(SCRATCH, name)
    if os.path.exists(folder):
        for inside, _, files in os.walk(folder):  # a read-only file in a folder is removed all the same
            os.chmod(inside, 0o755)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


def CompareCase(number, case):
    name, fixture, linux_arguments, windows_arguments, stdin_sample, pairs = case
    linux_root, windows_root = Fresh(f"{number}-linux"), Fresh(f"{number}-windows")
    fixture(linux_root)
    fixture(windows_root)
    linux = Run([LINUX] + linux_arguments, linux_root, stdin_sample)
    windows = Run([WINE, WINDOWS] + (windows_arguments or linux_arguments), windows_root, stdin_sample)
    expected = (WindowsSpelling(linux[0], pairs), WindowsSpelling(linux[1], pairs), linux[2])
    return Differences(expected, windows) + FileDifferences(Files(linux_root), Files(windows_root))


def WindowsCase(number, case):
    name, arguments, out, err, code = case
    root = Fresh(f"{number}-windows")
    AllSamples(root)
    before = Files(root)
    got = Run([WINE, WINDOWS] + arguments, root, None)
    said = Differences((out.encode(), err.encode(), code), got)
    return said + FileDifferences(before, Files(root))


def HelpCase(number):
    """--help tells what the Windows build does: the Linux help less the text screen and --show."""
    root = Fresh(f"{number}-windows")
    out, err, code = Run([WINE, WINDOWS, "--help"], root, None)
    linux_out = Run([LINUX, "--help"], root, None)[0]
    said = [] if code == 0 and not err else [f"exit {code}, standard error {err!r}"]
    left_out = [line for line in linux_out.splitlines() if line not in out.splitlines()]
    if not any(b"--show" in line for line in left_out) or any(b"--show" in line for line in out.splitlines()):
        said.append("--show is still in the help")
    if not any(b"text screen" in line for line in left_out):
        said.append("the text screen is still in the help")
    options = [line for line in linux_out.splitlines() if line.startswith(b"  -") and b"--show" not in line]
    said += [f"option missing: {line!r}" for line in options if line not in out.splitlines()]
    return said


def main():
    os.makedirs(SCRATCH, exist_ok=True)
    passed = failed = 0
    checks = [(case[0], lambda n, c=case: CompareCase(n, c)) for case in CASES]
    checks += [(case[0], lambda n, c=case: WindowsCase(n, c)) for case in WINDOWS_CASES]
    checks.append(("--help without the terminal's options", HelpCase))
    for number, (name, check) in enumerate(checks):
        said = check(number)
        if said:
            failed += 1
            print(f"FAILED {name}:\n  " + "\n  ".join(said))
        else:
            passed += 1
            print(f"ok {name}")
    print(f"windows: {passed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


main()
