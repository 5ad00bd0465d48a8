#include "pc/keyboard.h"
#include <deque>
#include "pc/exits.h"
#include "pc/host.h"

bool CtrlBreakPending;

struct KeyEvent {
    uint8_t character, scan_code;
};

static KeyEvent KeyBuffer[KeyBufferSize];  // a ring: KeyHead is the oldest event
static int KeyHead, KeyCount;
static std::deque<KeyEvent> KeyQueue;  // handed in while the buffer was full, oldest first
static bool ScanCodeHeld;   // an extended key's 0 was read; its scan code comes next
static uint8_t HeldScanCode;

static void PutKeyEvent(KeyEvent event) {
    KeyBuffer[(KeyHead + KeyCount) % KeyBufferSize] = event;
    ++KeyCount;
}

// The queue is never used while the buffer has room, so the buffer is full whenever keys queue.
bool QueueKeyEvent(uint8_t character, uint8_t scan_code) {
    if (KeyCount < KeyBufferSize) {
        PutKeyEvent({character, scan_code});
        return true;
    }
    if (KeyQueue.size() >= size_t(KeyQueueSize)) return false;
    KeyQueue.push_back({character, scan_code});
    return true;
}

int KeyRoom() { return KeyBufferSize - KeyCount + KeyQueueSize - int(KeyQueue.size()); }

void DropKeyEvents() {
    KeyHead = KeyCount = 0;
    KeyQueue.clear();
}

void ClearKeyboard() {
    DropKeyEvents();
    ScanCodeHeld = false;
    CtrlBreakPending = false;
}

bool KeyAvailable() {
    TakeHostTurn(ScanCodeHeld || KeyCount > 0, false);
    if (CtrlBreakPending) CtrlBreakExit();
    return ScanCodeHeld || KeyCount > 0;
}

static KeyEvent PopKeyEvent() {
    KeyEvent event = KeyBuffer[KeyHead];
    KeyHead = (KeyHead + 1) % KeyBufferSize;
    --KeyCount;
    if (!KeyQueue.empty()) {
        PutKeyEvent(KeyQueue.front());
        KeyQueue.pop_front();
    }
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
        TakeHostTurn(false, true);
    }
}
