/*
 * Runs the dialogs on an emulated PC and checks the text they return, LastKey, the screen and the
 * cursor. A test that runs one queues its keys and mouse events first, so the queue has to hold
 * the key or button that ends the call. EditLine edits a single field in place, while PromptBox
 * and MessageBox draw the stored BoxLines, wait, then restore the screen and empty the lines.
 * LastKey tells how a dialog ended.
 */
#include "boxkit/dialogs.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "boxkit/box_lines.h"
#include "boxkit/boxes.h"
#include "boxkit/input.h"
#include "pc/console.h"
#include "pc/interrupts.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/mouse_driver.h"
#include "support/screen.h"

using Rows = std::vector<std::string>;

static void Type(const std::string& keys) {
    for (char key : keys) QueueKeyEvent(uint8_t(key), 0);
}

class DialogsTest : public testing::Test {
protected:
    void SetUp() override {
        ResetMachine();
        // Has to follow ResetMachine, which leaves a mouse driver present.
        InstallInterruptHandlers(false);  // keys only, unless a test brings a mouse
        ToolkitInit();
        // These outlast a test, and a button already marked as down is waited out instead of
        // reported, so a stale flag would swallow a test's first click.
        LeftButtonDown = RightButtonDown = false;
    }
};

struct EditCase {
    const char* name;
    std::vector<uint8_t> keys;  // 0 then a scan code for an extended key
    std::vector<MouseEvent> mouse;
    int max;
    const char* text;
    uint8_t last_key;
};

// Codes 32 to 128 enter the field, and others are ignored unless they edit or end it. An extended
// key is read as 0, which is ignored, and then as its scan code, which is judged like a typed
// character: Up gives 72, the code of H. Esc returns the text just as Enter does, so LastKey alone
// tells them apart.
const EditCase EditCases[] = {
    {"EnterOnEmpty", {13}, {}, 10, "", 13},
    {"EscKeepsText", {'a', 'b', 'c', 27}, {}, 10, "abc", 27},
    {"FullFieldDrops", {'a', 'b', 'c', 'd', 'e', 13}, {}, 3, "abc", 13},
    {"BackspaceOnEmpty", {8, 13}, {}, 5, "", 13},
    {"BackspaceAfterFull", {'a', 'b', 'c', 'd', 8, 'z', 13}, {}, 3, "abz", 13},
    {"BackspaceOnFullField", {'a', 'b', 'c', 8, 13}, {}, 3, "ab", 13},  // the field's last cell is wiped
    {"UpAppendsH", {0, 72, 13}, {}, 5, "H", 13},
    {"UpThenBackspace", {0, 72, 8, 13}, {}, 5, "", 13},
    {"ScanCodeAppendsItsCharacter", {0, 59, 'x', 13}, {}, 5, ";x", 13},  // 59 is ';': in 32..128
    {"SmallScanIgnored", {0, 15, 13}, {}, 5, "", 13},        // Shift-Tab's 15 is a control
    {"Codes127And128In", {127, 128, 129, 200, 13}, {}, 5, "\x7f\x80", 13},
    {"ControlCodesIgnored", {1, 9, 26, 13}, {}, 5, "", 13},
};

class EditLineTest : public testing::TestWithParam<EditCase> {
    void SetUp() override {
        ResetMachine();
        InstallInterruptHandlers(false);
        ToolkitInit();
    }
};

TEST_P(EditLineTest, EndsWithTheFieldText) {
    std::vector<uint8_t> keys = GetParam().keys;  // an extended key is one event: 0, scan code
    for (size_t i = 0; i < keys.size(); ++i) {
        // Takes the scan code along with its 0, so a 0 in the table must have a code after it.
        if (keys[i] == 0) QueueKeyEvent(0, keys[++i]);
        else QueueKeyEvent(keys[i], 0);
    }
    std::string text = EditLine(5, 3, int16_t(GetParam().max));
    EXPECT_EQ(text, GetParam().text);
    EXPECT_EQ(LastKey, GetParam().last_key);
    // The whole field is compared, blanks included, so a character that backspace left on the
    // screen would show: "ab" with max 3 must read as "ab" and one blank.
    EXPECT_EQ(ScreenText(3, 3, 5, 5 + GetParam().max - 1)[0],
              (text + std::string(size_t(GetParam().max), ' ')).substr(0, size_t(GetParam().max)));
}

INSTANTIATE_TEST_SUITE_P(Dialogs, EditLineTest, testing::ValuesIn(EditCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogsTest, MouseButtonsStandForEnterAndEsc) {
    InstallInterruptHandlers(true);
    Type("abc");  // each key is read after one look at the mouse
    // One empty event for each key. A key beats a button seen in the same look, so the press has
    // to come fourth, when no key is left.
    for (int i = 0; i < 3; ++i) QueueMouseEvent({0, 0, 0});
    QueueMouseEvent({0, 0, RightButtonBit});
    EXPECT_EQ(EditLine(1, 1, 10), "abc");
    EXPECT_EQ(LastKey, 27);
    // The right press left this flag set. With it cleared the next call starts with no button
    // held, and the two empty events below pair with d and e.
    RightButtonDown = false;
    Type("de");
    QueueMouseEvent({0, 0, 0});  // the right button's release
    QueueMouseEvent({0, 0, 0});
    QueueMouseEvent({0, 0, LeftButtonBit});
    EXPECT_EQ(EditLine(1, 2, 10), "de");
    EXPECT_EQ(LastKey, 13);
}

TEST_F(DialogsTest, MovementInAPromptChangesNothing) {
    InstallInterruptHandlers(true);
    // Both moves go well past the dead zone of 8 around the centre, so they do arrive as movement
    // codes, which the prompt must neither enter nor take as its end.
    QueueMouseEvent({40, 0, 0});
    QueueMouseEvent({-80, 0, 0});
    QueueMouseEvent({0, 0, LeftButtonBit});
    EXPECT_EQ(EditLine(1, 1, 10), "");
    EXPECT_EQ(LastKey, 13);
}

TEST_F(DialogsTest, FullFieldLeavesTheCursorJustPastIt) {
    Type("abcdef\r");
    EditLine(10, 4, 4);
    // The field is columns 10 to 13. The dropped e and f must not show in column 14, though the
    // cursor rests there.
    EXPECT_EQ(ScreenText(4, 4, 9, 15)[0], " abcd  ");
    EXPECT_EQ(CursorColumn(), 14);
    EXPECT_EQ(CursorRow(), 4);
}

TEST_F(DialogsTest, TypeAheadReachesThePrompt) {
    Type("NAME\r");
    StoreLine(BoxLines[1], "Type a name:");
    PromptBox(-1, 14);
    EXPECT_EQ(InputText, "NAME");
    EXPECT_EQ(LastKey, 13);
    EXPECT_EQ(SaveDepth, 0);
    EXPECT_EQ(LineCount, 0);
    // Closing restores the screen but not the colour: white on green, the box's own, stays
    // current.
    EXPECT_EQ(CurrentAttribute, 0x2F);
    EXPECT_EQ(ScreenBackgrounds(14, 17, 1, 80), Rows(4, std::string(80, '1')));  // screen back
}

TEST_F(DialogsTest, EmptyPromptIsTwoLinesWithOneCharacterField) {
    Type("xyz\r");
    PromptBox(-1, 5);
    EXPECT_EQ(InputText, "x");
    EXPECT_EQ(MaxWidth, 1);
    EXPECT_EQ(BoxX, 38);
}

TEST_F(DialogsTest, PromptWithAll46LinesUsesTheLastForInput) {
    for (int i = 1; i <= BoxLineCount; ++i) StoreLine(BoxLines[i], "p");
    Type("q\r");
    PromptBox(5, 1);
    EXPECT_EQ(InputText, "q");
    EXPECT_EQ(SaveDepth, 0);
}

TEST_F(DialogsTest, MessageBoxIgnoresMovementAndClosesOnAClick) {
    InstallInterruptHandlers(true);
    // Had these keys been kept, the t would have closed the box before the click.
    Type("typed ahead");
    QueueMouseEvent({40, 0, 0});
    QueueMouseEvent({0, 60, 0});
    QueueMouseEvent({0, 0, LeftButtonBit});
    StoreLine(BoxLines[1], "message");
    MessageBox(-1, 3);
    EXPECT_EQ(LastKey, KeyMouseLeftButton);
    EXPECT_FALSE(KeyAvailable());  // type-ahead was dropped, not taken as the closing key
    EXPECT_EQ(SaveDepth, 0);
    EXPECT_EQ(LineCount, 0);
    EXPECT_EQ(CurrentAttribute, 0x2F);
}

TEST_F(DialogsTest, ToolkitInitLeavesABlueScreenAndHidesThePointer) {
    ResetMachine();
    // SetUp has already cleared the screen once, so it is filled again to show that ToolkitInit
    // does the clearing.
    FillScreen('#', 0x4E);
    ToolkitInit();
    EXPECT_EQ(ScreenText(1, 25), Rows(25, std::string(80, ' ')));
    EXPECT_EQ(ScreenBackgrounds(1, 25, 1, 80), Rows(25, std::string(80, '1')));
    EXPECT_EQ(CurrentAttribute, 0x1F);
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 1);
    EXPECT_FALSE(PointerShown);
    EXPECT_EQ(SourceName, "noname");
    EXPECT_EQ(ReportName, "noname");
    EXPECT_FALSE(WriteFailed);
    EXPECT_FALSE(CenterText);
    EXPECT_EQ(SaveDepth, 0);
    EXPECT_EQ(BoxFg, 15);
    EXPECT_EQ(BoxBg, 2);
    EXPECT_EQ(FrameFg, 0);
    EXPECT_EQ(ShadowColor, 0);
    EXPECT_EQ(NormalFg, 15);
    EXPECT_EQ(NormalBg, 1);
}
