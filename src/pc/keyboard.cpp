#include "pc/keyboard.h"
#include "pc/exits.h"
#include "pc/host.h"

bool CtrlBreakPending;

struct KeyEvent {
    uint8_t character, scan_code;
};

static KeyEvent KeyBuffer[KeyBufferSize];  // a ring: KeyHead is the oldest event
static int KeyHead, KeyCount;
static bool ScanCodeHeld;   // an extended key's 0 was read; its scan code comes next
static uint8_t HeldScanCode;

bool PutKeyEvent(uint8_t character, uint8_t scan_code) {
    if (KeyCount == KeyBufferSize) return false;
    KeyBuffer[(KeyHead + KeyCount) % KeyBufferSize] = {character, scan_code};
    ++KeyCount;
    return true;
}

int KeyBufferRoom() { return KeyBufferSize - KeyCount; }

void DropKeyEvents() { KeyHead = KeyCount = 0; }

void ClearKeyboard() {
    DropKeyEvents();
    ScanCodeHeld = false;
    CtrlBreakPending = false;
}

bool KeyAvailable() {
    HostTurn(ScanCodeHeld || KeyCount > 0, false);
    if (CtrlBreakPending) CtrlBreakExit();
    return ScanCodeHeld || KeyCount > 0;
}

static KeyEvent PopKeyEvent() {
    KeyEvent event = KeyBuffer[KeyHead];
    KeyHead = (KeyHead + 1) % KeyBufferSize;
    --KeyCount;
    return event;
}

uint8_t ReadKeyCode() {
    for (;;) {
        if (CtrlBreakPending) CtrlBreakExit();
        if (ScanCodeHeld) {
            ScanCodeHeld = false;
            return HeldScanCode;
        }
        if (KeyCount > 0) {
            KeyEvent event = PopKeyEvent();
            ScanCodeHeld = event.character == 0;
            HeldScanCode = event.scan_code;
            return event.character;
        }
        if (InputEnded) return EscKey;
        HostTurn(false, true);
    }
}
