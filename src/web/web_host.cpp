#include "web/web_host.h"
#include <cstdint>
#include <cstring>
#include <emscripten.h>
#include <sys/stat.h>
#include "pc/codepage.h"
#include "pc/host.h"
#include "pc/memory.h"
#include "terminal/key_decoder.h"

bool ScreenShown;
bool InputEnded = true;
bool MouseReported = true;  // the page reports every mouse change over the grid

static bool HostStarted;                 // StartHost has run: turns show the page and take input
static bool LastTurnIdle;                // the turn before found nothing to take and took in nothing
static uint8_t PageShown[TextPageBytes];  // the text page as the grid last showed it
static int CursorShownColumn = -1, CursorShownRow = -1;

// The page learns the code page's glyphs from the PC's own table, once.
EM_JS(void, StartPage, (const char16_t* glyphs), { Module.hdrvuePage.start(HEAPU16.subarray(glyphs >> 1, (glyphs >> 1) + 256)); });
// The grid shows the 2000 cells (character, attribute) and the cursor at a cell counted from
// 0; a cursor off the grid is hidden.
EM_JS(void, ShowPageCells, (const uint8_t* cells, int size, int column, int row), {
    Module.hdrvuePage.show(HEAPU8.subarray(cells, cells + size), column, row);
});
// Copies the oldest piece of input into bytes: its length, 0 when none waits, -1 when it does
// not fit (no key or report is that long) and is dropped.
EM_JS(int, TakePageInput, (uint8_t* bytes, int size), {
    const piece = Module.hdrvuePage.take();
    if (!piece) return 0;
    if (piece.length > size) return -1;
    HEAPU8.set(piece, bytes);
    return piece.length;
});
// Sleeps until the page has input for the program.
EM_ASYNC_JS(void, AwaitPageInput, (), { await Module.hdrvuePage.awaitInput(); });

void StartHost() {
    umask(022);  // the runtime starts with 0777, which would give a new report mode 0
    ScreenShown = true;
    InputEnded = false;
    HostStarted = true;
    std::memset(PageShown, 0, sizeof PageShown);
    CursorShownColumn = CursorShownRow = -1;
    StartPage(UnicodeOfCp437);
}

static void ShowPage() {
    const uint8_t* cells = TextScreen();
    int column = CursorColumnByte(), row = CursorRowByte();
    if (column == CursorShownColumn && row == CursorShownRow && std::memcmp(cells, PageShown, TextPageBytes) == 0) return;
    std::memcpy(PageShown, cells, TextPageBytes);
    CursorShownColumn = column;
    CursorShownRow = row;
    ShowPageCells(cells, TextPageBytes, column, row);
}

static void Decode(const uint8_t* bytes, int count) {
    DecodeInput(bytes, size_t(count));
    if (DecoderWaiting()) DecodeIdle();
}

// Everything the page holds is taken in at each turn: keys go to the keyboard's queue, which
// hands them to the program as it reads them, and mouse reports and Ctrl-C act at once.
// Returns whether anything was taken in.
static bool TakeInput() {
    uint8_t bytes[64];
    bool taken = false;
    for (int count; (count = TakePageInput(bytes, sizeof bytes)) != 0; taken = true) {
        if (count > 0) Decode(bytes, count);
    }
    return taken;
}

// As the terminal host's turn: it may sleep only when it and the turn before found nothing to
// take and took in nothing, so that a poll loop sleeps instead of spinning. Sleeping gives the
// browser its turn: it paints the grid and delivers the page's events.
void HostTurn(bool found, bool may_wait) {
    if (!HostStarted) return;
    ShowPage();
    bool taken = TakeInput();
    if (may_wait && !found && !taken && LastTurnIdle) {
        AwaitPageInput();
        taken = TakeInput();
    }
    LastTurnIdle = !found && !taken;
}

// The last screen stays on the grid; the page learns the exit from the runtime.
void GiveBackHost() {
    if (HostStarted) ShowPage();
}
