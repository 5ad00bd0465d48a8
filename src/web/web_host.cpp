#include "web/web_host.h"
#include <algorithm>
#include <cstdint>
#include <emscripten.h>
#include <sys/stat.h>
#include "pc/codepage.h"
#include "pc/host.h"
#include "pc/host_calls.h"
#include "pc/memory.h"
#include "xterm/key_decoder.h"

bool ScreenShown;
bool MouseReported = true;  // the page reports every mouse change over the grid

static bool HostStarted;  // StartHost has run: turns show the page and take input

// The page learns the code page's glyphs from the PC's own table, once.
EM_JS(void, StartPage, (const char16_t* glyphs), { Module.hdrvuePage.start(HEAPU16.subarray(glyphs >> 1, (glyphs >> 1) + 256)); });
// The grid shows the 2000 cells (character, attribute) and the cursor at a cell counted from
// 0; a cursor off the grid is hidden.
EM_JS(void, ShowPageCells, (const uint8_t* cells, int size, int column, int row), {
    Module.hdrvuePage.show(HEAPU8.subarray(cells, cells + size), column, row);
});
// Copies the oldest piece of input into bytes: its length; 0 when none waits or it is longer
// than budget, and then it stays in the page's pending input; -1 when it does not fit in size
// (no key or report is that long) and is dropped.
EM_JS(int, TakePageInput, (uint8_t* bytes, int size, int budget), {
    const piece = Module.hdrvuePage.next();
    if (!piece || piece.length > budget && piece.length <= size) return 0;
    Module.hdrvuePage.take();
    if (piece.length > size) return -1;
    HEAPU8.set(piece, bytes);
    return piece.length;
});
// Sleeps until the page has input for the program.
EM_ASYNC_JS(void, AwaitPageInput, (), { await Module.hdrvuePage.awaitInput(); });
// Whether the program has run long enough since it last slept to give the browser a turn, and
// the turn, after which it goes on.
EM_JS(bool, PageTurnDue, (), { return Module.hdrvuePage.turnDue(); });
EM_ASYNC_JS(void, GivePageTurn, (), { await Module.hdrvuePage.giveTurn(); });

void StartHost() {
    umask(022);  // the runtime starts with 0777, which would give a new report mode 0
    ScreenShown = true;
    StartInput();
    HostStarted = true;
    StartPage(UnicodeOfCp437);
}

static void ShowPage() {
    if (TakePageChange()) ShowPageCells(TextScreen(), TextPageBytes, CursorColumnByte(), CursorRowByte());
}

static void Decode(const uint8_t* bytes, int count) {
    DecodeInput(bytes, size_t(count));
    if (DecoderWaiting()) DecodeIdle();
}

// What the page holds is taken in at each turn as far as the PC had room for its keys when the
// turn began: they go to the keyboard's queue, which hands them to the program as it reads them,
// and mouse reports and Ctrl-C act at once; the rest stays in the page's pending input, in
// order. Returns whether anything was taken in.
static bool TakeInput(bool may_sleep) {
    uint8_t bytes[64];
    size_t budget = DecoderByteBudget(may_sleep);
    bool taken = false;
    for (int count; (count = TakePageInput(bytes, sizeof bytes, int(std::min(budget, sizeof bytes)))) != 0; taken = true) {
        if (count < 0) continue;
        Decode(bytes, count);
        budget -= size_t(count);
    }
    return taken;
}

// Sleeping gives the browser its turn: it paints the grid and delivers the page's events. A
// program that finds input each time it may sleep (a long paste) gives it a turn all the same
// now and then, so that the page never freezes.
bool HostTurn(bool may_sleep) {
    if (!HostStarted) return false;
    ShowPage();
    bool taken = TakeInput(may_sleep);
    if (may_sleep && !taken) {
        AwaitPageInput();
        taken = TakeInput(may_sleep);
    } else if (may_sleep && PageTurnDue()) {
        GivePageTurn();
    }
    return taken;
}

// The last screen stays on the grid; the page learns the exit from the runtime.
void GiveBackHost() {
    if (HostStarted) ShowPage();
}
