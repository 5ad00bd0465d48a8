/*
 * Runs the toolkit's dialogues on top of the box drawing. A prompt or message shows BoxLines
 * through ShowBox, waits for input, then calls CloseBox, which also empties the lines, so they
 * must be filled anew before each dialogue. LastKey carries the ending key from the editor back to
 * the caller.
 */
#include "boxkit/dialogs.h"
#include <algorithm>
#include "boxkit/box_lines.h"
#include "boxkit/boxes.h"
#include "boxkit/input.h"
#include "pc/console.h"
#include "pc/exits.h"
#include "pc/keyboard.h"

std::string InputText;
std::string SourceName;
std::string ReportName;
bool WriteFailed;
uint8_t NormalFg;
uint8_t NormalBg;

constexpr int EditLineLimit = 255;  // the longest text one edit holds

static uint8_t EditKey() {
    uint8_t key = ReadInputKey();
    if (key == KeyMouseLeftButton) key = EnterKey;
    if (key == KeyMouseRightButton) key = EscKey;
    // ReadInputKey left the raw mouse code here; EditLine's loop tests LastKey, so it needs the
    // translated one.
    LastKey = key;
    return key;
}

// Blanks the whole field, one write per blank, so a removed character is wiped as well.
static void BlankField(int16_t x, int16_t y, int16_t max) {
    MoveCursor(x, y);
    for (int i = 0; i < max; ++i) {
        ConsoleWrite(" ");
        CheckIo();
    }
}

std::string EditLine(int16_t x, int16_t y, int16_t max) {
    size_t limit = size_t(std::clamp<int>(max, 0, EditLineLimit));
    std::string text;
    // An Enter left from an earlier dialogue would end the loop before the first key.
    LastKey = 0;
    while (LastKey != EnterKey && LastKey != EscKey) {
        MoveCursor(x + int(text.size()), y);
        uint8_t key = EditKey();
        if (key >= FirstEditCode && key <= LastEditCode && text.size() < limit) text += char(key);
        if (key == BackspaceKey) {
            BlankField(x, y, max);
            if (!text.empty()) text.pop_back();
        }
        MoveCursor(x, y);
        ConsoleWrite(text);
        CheckIo();
    }
    return text;
}

void PromptBox(int16_t x, int16_t y) {
    MeasureLines();
    if (LineCount < BoxLineCount) ++LineCount;  // with all 46 lines taken, the last gives way
    // A blank, because ShowBox recounts and drops empty lines at the end: three lines of text give
    // 4 here and still 4 there.
    StoreLine(BoxLines[LineCount], " ");
    ShowBox(x, y);
    SetTextColor(BoxFg);
    SetTextBackground(BoxBg);
    // The widest line sets the limit: MaxWidth 20 takes 20 characters.
    InputText = EditLine(int16_t(BoxX + 2), int16_t(BoxY + LineCount), MaxWidth);
    CloseBox();
}

void MessageBox(int16_t x, int16_t y) {
    // Keys typed ahead would otherwise dismiss the message unread.
    FlushInput();
    ShowBox(x, y);
    do {
        ReadInputKey();
    } while (LastKey >= KeyMouseRight && LastKey <= KeyMouseUp);
    CloseBox();
}

void ToolkitInit() {
    ReportName = "noname";
    SourceName = "noname";
    LineCount = 0;
    WriteFailed = false;
    CenterText = false;
    SaveDepth = 0;
    NormalFg = White;
    NormalBg = Blue;
    BoxFg = White;
    BoxBg = Green;
    FrameFg = Black;
    ShadowColor = Black;
    SetTextColor(NormalFg);
    SetTextBackground(NormalBg);
    ClearLines();
    if (MousePresent()) MouseHide();
    ClearWindow();
}
