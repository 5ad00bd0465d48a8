// terminal_screen FOLDER ROW TEXT [ROW TEXT...] -- KEYS...: what the terminal build shows, for
// the browser tests to hold the page against. Runs the real hdrvue in an 80x25 pseudo-terminal in
// FOLDER, libvterm on the other side; once its first screen waits, sends each KEYS argument as
// one write and waits until the program has taken it, then until each row ROW shows its TEXT,
// one after the other (a screen drawn in steps is whole once its last step shows). Then prints the
// terminal's 25 rows: the row's text in UTF-8, then for each cell its PC text colour and its
// background as hex digits ("-" for the terminal's own colour), a line each; then the cursor's
// row and column. A final Esc closes what is shown (the prompt or the report), and the last
// line is the exit code.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "support/pty_session.h"

// libvterm numbers the eight ANSI colours, then their bright forms; the PC orders them its way.
static char PcColourDigit(int terminal_colour) {
    static const int PcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (terminal_colour < 0 || terminal_colour > 15) return '-';
    return "0123456789abcdef"[PcOfAnsi[terminal_colour & 7] + (terminal_colour & 8)];
}

int main(int argc, char** argv) {
    int keys = 2;
    while (keys + 1 < argc && std::strcmp(argv[keys], "--") != 0) keys += 2;
    if (argc < 4 || keys >= argc || std::strcmp(argv[keys], "--") != 0) {
        std::fprintf(stderr, "usage: terminal_screen FOLDER ROW TEXT [ROW TEXT...] -- KEYS...\n");
        return 2;
    }
    if (!StartSession(argv[1]) || !SendAndWaitUntilTaken("")) return 1;
    for (int n = keys + 1; n < argc; ++n) {
        if (!SendAndWaitUntilTaken(argv[n])) return 1;
    }
    for (int n = 2; n < keys; n += 2) {
        if (WaitForTextInRow(std::atoi(argv[n]), argv[n + 1])) continue;
        std::fprintf(stderr, "terminal_screen: row %s never showed %s:\n%s", argv[n], argv[n + 1], TerminalDump().c_str());
        return 1;
    }
    for (int row = 1; row <= 25; ++row) {
        std::string foregrounds, backgrounds;
        for (int column = 1; column <= 80; ++column) {
            foregrounds += PcColourDigit(TerminalForeground(row, column));
            backgrounds += PcColourDigit(TerminalBackground(row, column));
        }
        std::printf("%s\n%s\n%s\n", TerminalText(row, 1, 80).c_str(), foregrounds.c_str(), backgrounds.c_str());
    }
    std::printf("%d %d\n", TerminalCursorRow(), TerminalCursorColumn());
    SendToProgram("\x1b");
    if (!WaitForExit()) return 1;
    std::printf("%d\n", SessionExitCode());
    EndSession();
}
