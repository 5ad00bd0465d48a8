// The PC's side of its seam with the host: the turn's sleeping rule, Ctrl-Break and the end of
// input as the host hands them in, and the text page as the host last asked about it. Keys and
// mouse reports are the keyboard's and the mouse driver's.
#include "pc/host_calls.h"
#include <cstring>
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/mouse_driver.h"

bool InputEnded = true;

static bool LastTurnIdle;  // the turn before found nothing to take and took in nothing
// The text page and the cursor bytes as TakePageChange last saw them, and whether it has seen
// them since the machine's start.
static uint8_t PageSeen[TextPageBytes + 2];
static bool PageSeenKnown;

void TakeHostTurn(bool found, bool may_wait) {
    bool taken = HostTurn(may_wait && !found && LastTurnIdle);
    LastTurnIdle = !found && !taken;
}

void DropInput() {
    DropKeyEvents();
    DropMouseEvents();
}

void RaiseCtrlBreak() { CtrlBreakPending = true; }
void StartInput() { InputEnded = false; }
void EndInput() { InputEnded = true; }

bool TakePageChange() {
    const uint8_t* cursor = &Memory[CursorPositionAddress];
    bool same = PageSeenKnown && std::memcmp(PageSeen, TextScreen(), TextPageBytes) == 0 &&
                std::memcmp(PageSeen + TextPageBytes, cursor, 2) == 0;
    if (same) return false;
    std::memcpy(PageSeen, TextScreen(), TextPageBytes);
    std::memcpy(PageSeen + TextPageBytes, cursor, 2);
    PageSeenKnown = true;
    return true;
}

void ResetHostCalls() {
    LastTurnIdle = false;
    PageSeenKnown = false;
}
