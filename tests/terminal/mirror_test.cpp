// The mirror, read back by an independent terminal emulator: libvterm is fed what the host
// writes (its start sequence, then every mirror) and its cells, colours, blink and cursor are
// compared with the emulated text page.
#include <gtest/gtest.h>
#include <vterm.h>
#include <algorithm>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>
#include "pc/codepage.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "terminal/mirror.h"
#include "terminal/signals_and_modes.h"
#include "terminal/terminal_host.h"

namespace {

// A terminal's own contents and pen before the mirror knows it: every cell '#' in bold
// underlined reverse yellow on magenta, the pen left so. None of it may show through the page.
const char TerminalOwnPen[] = "\x1b[1;4;7;33;45m";

void PutCell(int row, int column, uint8_t character, uint8_t attribute) {
    uint8_t* cell = TextCell(column, row);
    cell[0] = character;
    cell[1] = attribute;
}

void PutText(int row, int column, const std::string& text, uint8_t attribute) {
    for (size_t i = 0; i < text.size(); ++i) PutCell(row, column + int(i), uint8_t(text[i]), attribute);
}

void SetHardwareCursorAt(int row, int column) {
    CursorColumnByte() = uint8_t(column);
    CursorRowByte() = uint8_t(row);
}

// The palette index a terminal shows for a PC colour: the PC counts blue as bit 0 and red as
// bit 2, the terminal the other way round; intensity (bit 3) is the bright half in both.
int PaletteIndexOf(int pc_colour) {
    return (pc_colour & 1) << 2 | (pc_colour & 2) | (pc_colour & 4) >> 2 | (pc_colour & 8);
}

const uint8_t Blanks[] = {0, ' ', 0xFF};  // the codes a PC shows as an empty cell
bool IsBlankCode(uint8_t character) { return std::find(std::begin(Blanks), std::end(Blanks), character) != std::end(Blanks); }

// Every character and every attribute, each character with changing attributes.
void FillVariedPage() {
    for (int i = 0; i < ScreenRows * ScreenColumns; ++i) {
        PutCell(i / ScreenColumns, i % ScreenColumns, uint8_t(i), uint8_t(i * 13));
    }
}

class MirrorTest : public testing::Test {
protected:
    void SetUp() override { ResetMachine(); ResetHost(); }  // module state is global: start clean
    void TearDown() override {
        if (vterm_ != nullptr) vterm_free(vterm_);
    }

    // A terminal of rows x columns as the host took it, then filled with contents and a pen of
    // its own, as after a resize: the mirror learns its size and nothing else.
    void OpenTerminal(int rows, int columns) {
        rows_ = rows;
        columns_ = columns;
        vterm_ = vterm_new(rows, columns);
        vterm_set_utf8(vterm_, 1);
        screen_ = vterm_obtain_screen(vterm_);
        callbacks_.settermprop = &MirrorTest::OnTermProp;
        callbacks_.moverect = &MirrorTest::OnMoveRect;
        callbacks_.sb_pushline = &MirrorTest::OnPushLine;
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_screen_reset(screen_, 1);
        Feed(ScreenTakingCodes);
        std::string own = TerminalOwnPen;
        for (int row = 1; row <= rows; ++row) own += "\x1b[" + std::to_string(row) + "H" + std::string(size_t(columns), '#');
        Feed(own);
        TerminalRows = rows;
        TerminalColumns = columns;
        ForgetMirror();
    }

    void Feed(const std::string& bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }

    std::string Mirror() {
        std::string bytes;
        BuildMirror(bytes);
        Feed(bytes);
        return bytes;
    }

    VTermScreenCell CellAt(int row, int column) const {
        VTermScreenCell cell {};
        vterm_screen_get_cell(screen_, VTermPos {row, column}, &cell);
        return cell;
    }

    // The first shown cell where the terminal differs from the page, the terminal's own cells
    // outside the page, and the cursor. A blank shows only its background, so only that counts.
    testing::AssertionResult ShowsPage() const {
        for (int row = 0; row < std::min(rows_, ScreenRows); ++row) {
            for (int column = 0; column < std::min(columns_, ScreenColumns); ++column) {
                std::string fault = CellFault(row, column);
                if (!fault.empty()) {
                    return testing::AssertionFailure() << "row " << row << " column " << column << ": " << fault;
                }
            }
        }
        for (int row = 0; row < rows_; ++row) {
            for (int column = 0; column < columns_; ++column) {
                if (row < ScreenRows && column < ScreenColumns) continue;
                VTermScreenCell cell = CellAt(row, column);
                if (cell.chars[0] != '#' || !cell.attrs.reverse || cell.bg.indexed.idx != 5) {
                    return testing::AssertionFailure() << "terminal's own cell lost at row " << row << " column " << column;
                }
            }
        }
        if (scrolls_ != 0) return testing::AssertionFailure() << "the terminal scrolled " << scrolls_ << " times";
        return CursorFault();
    }

    std::string CellFault(int row, int column) const {
        const uint8_t* page = TextCell(column, row);
        VTermScreenCell cell = CellAt(row, column);
        bool blank = IsBlankCode(page[0]);
        uint32_t glyph = blank ? ' ' : UnicodeOfCp437[page[0]];
        uint32_t shown = cell.chars[0] == 0 ? ' ' : cell.chars[0];
        if (shown != glyph) return "character U+" + Hex(shown) + " instead of U+" + Hex(glyph);
        if (!VTERM_COLOR_IS_INDEXED(&cell.bg) || cell.bg.indexed.idx != PaletteIndexOf(page[1] >> 4 & 7)) {
            return "background wrong for attribute 0x" + Hex(page[1]);
        }
        if (cell.attrs.reverse || cell.attrs.bold || cell.attrs.underline || cell.attrs.italic) {
            return "the terminal's own pen leaked in";
        }
        if (blank) return "";
        if (!VTERM_COLOR_IS_INDEXED(&cell.fg) || cell.fg.indexed.idx != PaletteIndexOf(page[1] & 15)) {
            return "text colour wrong for attribute 0x" + Hex(page[1]);
        }
        if (cell.attrs.blink != (page[1] >> 7)) return "blink wrong for attribute 0x" + Hex(page[1]);
        return "";
    }

    testing::AssertionResult CursorFault() const {
        int column = CursorColumnByte(), row = CursorRowByte();
        bool shown = row < std::min(rows_, ScreenRows) && column < std::min(columns_, ScreenColumns);
        if (cursor_visible_ != shown) {
            return testing::AssertionFailure() << "cursor " << (shown ? "hidden" : "shown") << " at row " << row
                                               << " column " << column;
        }
        VTermPos position {};
        vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
        if (shown && (position.row != row || position.col != column)) {
            return testing::AssertionFailure() << "cursor at row " << position.row << " column " << position.col
                                               << " instead of row " << row << " column " << column;
        }
        return testing::AssertionSuccess();
    }

    static std::string Hex(uint32_t value) {
        char text[16];
        std::snprintf(text, sizeof text, "%02X", value);
        return text;
    }

    static int OnTermProp(VTermProp prop, VTermValue* value, void* user) {
        if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<MirrorTest*>(user)->cursor_visible_ = value->boolean;
        return 1;
    }
    static int OnMoveRect(VTermRect, VTermRect, void* user) {
        ++static_cast<MirrorTest*>(user)->scrolls_;
        return 1;
    }
    static int OnPushLine(int, const VTermScreenCell*, void* user) {
        ++static_cast<MirrorTest*>(user)->scrolls_;
        return 1;
    }

    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    VTermScreenCallbacks callbacks_ {};
    int rows_ = 0, columns_ = 0;
    bool cursor_visible_ = true;
    int scrolls_ = 0;  // lines scrolled or moved: the mirror never scrolls
};

struct TerminalSize {
    const char* name;
    int rows, columns;
};
const TerminalSize TerminalSizes[] = {
    {"Exact", 25, 80},    // the page fills the terminal: cleared in one go, EL reaches column 80
    {"Shorter", 24, 80},  // the usual 80x24: the last row and anything on it stay unshown
    {"Wider", 25, 100},   // EL would wipe the terminal's columns 81..100: ECH only
    {"Taller", 30, 80},   // a clear would wipe rows 26..30
    {"Larger", 30, 100},  // both, the page in the top-left corner
    {"Smaller", 20, 60},  // what fits; writing column 60 must neither wrap nor scroll
};

void PrintTo(const TerminalSize& size, std::ostream* out) { *out << size.rows << "x" << size.columns; }

class MirrorSizeTest : public MirrorTest, public testing::WithParamInterface<TerminalSize> {};

TEST_P(MirrorSizeTest, FullDrawShowsEveryCharacterAndAttribute) {
    OpenTerminal(GetParam().rows, GetParam().columns);
    FillVariedPage();
    SetHardwareCursorAt(12, 40);
    Mirror();
    EXPECT_TRUE(ShowsPage());
    EXPECT_EQ(Mirror(), "") << "an unchanged page sends nothing";
}

// Seeded random edits of the kinds a program makes: single cells, text runs, blank runs
// (cleared lines and windows), colour-only changes, and cursor moves, some parked or off the
// shown part. Every mirror is compared, and a second one must send nothing.
TEST_P(MirrorSizeTest, ChainOfSmallChangesStaysInStep) {
    OpenTerminal(GetParam().rows, GetParam().columns);
    FillVariedPage();
    Mirror();
    std::mt19937 random(20240611);
    auto below = [&random](int limit) { return int(random() % unsigned(limit)); };
    // A quarter of the edits land at the last shown column or row, where the terminal's cursor
    // stops and rows end.
    int last_row = std::min(rows_, ScreenRows) - 1, last_column = std::min(columns_, ScreenColumns) - 1;
    for (int step = 0; step < 400; ++step) {
        int edits = 1 + below(4);
        for (int edit = 0; edit < edits; ++edit) {
            int row = below(4) == 0 ? last_row - below(2) : below(ScreenRows);
            int column = below(4) == 0 ? last_column - below(3) : below(ScreenColumns);
            int length = 1 + below(ScreenColumns - column);
            uint8_t attribute = uint8_t(below(256));
            switch (below(5)) {
            case 0: PutCell(row, column, uint8_t(below(256)), attribute); break;
            case 1: for (int i = 0; i < length; ++i) PutCell(row, column + i, uint8_t(32 + below(95)), attribute); break;
            case 2: for (int i = 0; i < length; ++i) PutCell(row, column + i, Blanks[below(3)], attribute); break;
            case 3: for (int i = 0; i < length; ++i) TextCell(column + i, row)[1] = attribute; break;
            default: SetHardwareCursorAt(below(8) == 0 ? 25 + below(231) : row, below(16) == 0 ? 80 + below(176) : column);
            }
        }
        Mirror();
        ASSERT_TRUE(ShowsPage()) << "after step " << step;
        ASSERT_EQ(Mirror(), "") << "after step " << step;
    }
}

INSTANTIATE_TEST_SUITE_P(Terminal, MirrorSizeTest, testing::ValuesIn(TerminalSizes),
                         [](const testing::TestParamInfo<TerminalSize>& info) { return info.param.name; });

struct EchoCase {
    const char* name;
    uint8_t typed;
    const char* bytes;
};
const EchoCase EchoCases[] = {
    {"Letter", 'a', "a"},
    {"SpaceOverBlank", ' ', " "},  // nothing changes but the cursor: one space beats ESC[C
    {"Accented", 0x82, "\xc3\xa9"},  // é, two bytes of UTF-8
    {"BoxLine", 0xCD, "\xe2\x95\x90"},  // ═
};

void PrintTo(const EchoCase& echo, std::ostream* out) { *out << echo.name; }

class MirrorEchoTest : public MirrorTest, public testing::WithParamInterface<EchoCase> {};

// A typed key echoed where the terminal cursor stands, in the pen the terminal has, with the
// hardware cursor then just after it: only the glyph goes out.
TEST_P(MirrorEchoTest, TypedCharacterIsItsGlyphAlone) {
    OpenTerminal(25, 80);
    for (int row = 0; row < ScreenRows; ++row) PutText(row, 0, std::string(ScreenColumns, ' '), 0x1F);
    PutText(10, 2, "Name: ", 0x1E);
    SetHardwareCursorAt(10, 8);
    Mirror();
    for (int column = 8; column < 12; ++column) {
        PutCell(10, column, GetParam().typed, 0x1E);
        SetHardwareCursorAt(10, column + 1);
        EXPECT_EQ(Mirror(), GetParam().bytes) << "typed at column " << column;
    }
    EXPECT_TRUE(ShowsPage());
}

INSTANTIATE_TEST_SUITE_P(Terminal, MirrorEchoTest, testing::ValuesIn(EchoCases),
                         [](const testing::TestParamInfo<EchoCase>& info) { return info.param.name; });

struct BlankRunCase {
    const char* name;
    int column, count;  // the blanked cells of a word that spans columns 60..79 of row 5
    const char* tail;   // how the mirror sends them, after its move to the first
};
const BlankRunCase BlankRunCases[] = {
    {"ShortAsSpaces", 62, 2, "  "},             // two spaces beat ESC [ 2 X
    {"LongAsErase", 60, 12, "\x1b[12X"},        // ESC [ 12 X beats twelve spaces
    {"ToLineEndAsErase", 70, 10, "\x1b[K"},     // reaching the last column: EL, shorter still
};

void PrintTo(const BlankRunCase& run, std::ostream* out) { *out << run.name; }

class MirrorBlankRunTest : public MirrorTest, public testing::WithParamInterface<BlankRunCase> {};

// Blanking part of a word sends the shorter of spaces and an erase, in the pen already set.
TEST_P(MirrorBlankRunTest, SendsTheShorterOfSpacesAndAnErase) {
    const BlankRunCase& run = GetParam();
    OpenTerminal(25, 80);
    PutText(5, 60, std::string(20, 'w'), 0x07);
    SetHardwareCursorAt(25, 0);  // parked: no cursor move after the run
    Mirror();
    PutText(5, run.column, std::string(size_t(run.count), ' '), 0x07);
    std::string bytes = Mirror();
    EXPECT_TRUE(bytes.ends_with(run.tail)) << testing::PrintToString(bytes);
    EXPECT_TRUE(ShowsPage());
}

INSTANTIATE_TEST_SUITE_P(Terminal, MirrorBlankRunTest, testing::ValuesIn(BlankRunCases),
                         [](const testing::TestParamInfo<BlankRunCase>& info) { return info.param.name; });

// A field of its own colours above a shadow: the frame's last pen is the shadow's, yet the
// first key typed into the field is echoed as its glyph alone.
TEST_F(MirrorTest, FirstEchoIntoAFieldOfItsOwnColours) {
    OpenTerminal(25, 80);
    for (int row = 0; row < ScreenRows; ++row) PutText(row, 0, std::string(ScreenColumns, ' '), 0x1F);
    PutText(10, 8, std::string(12, ' '), 0x2F);
    PutText(11, 10, std::string(12, ' '), 0x08);
    SetHardwareCursorAt(10, 8);
    Mirror();
    PutCell(10, 8, 'a', 0x2F);
    SetHardwareCursorAt(10, 9);
    EXPECT_EQ(Mirror(), "a");
    EXPECT_TRUE(ShowsPage());
}

// A framed box with a shadow two columns wide on the right and one row high below, drawn as a
// program draws one: a double frame, lines of text, the shadow darkening what lies under it.
void DrawBox(int top, int left, int width, const std::vector<std::string>& lines, uint8_t attribute) {
    int bottom = top + int(lines.size()) + 1, right = left + width - 1;
    PutCell(top, left, 0xC9, attribute);
    PutText(top, left + 1, std::string(size_t(width - 2), '\xCD'), attribute);
    PutCell(top, right, 0xBB, attribute);
    for (size_t i = 0; i < lines.size(); ++i) {
        int row = top + 1 + int(i);
        PutCell(row, left, 0xBA, attribute);
        PutText(row, left + 1, std::string(size_t(width - 2), ' '), attribute);
        PutText(row, left + 1 + (width - 2 - int(lines[i].size())) / 2, lines[i], attribute);
        PutCell(row, right, 0xBA, attribute);
    }
    PutCell(bottom, left, 0xC8, attribute);
    PutText(bottom, left + 1, std::string(size_t(width - 2), '\xCD'), attribute);
    PutCell(bottom, right, 0xBC, attribute);
    for (int row = top + 1; row <= bottom + 1; ++row) {
        for (int column = row > bottom ? left + 2 : right + 1; column <= right + 2; ++column) {
            TextCell(column, row)[1] = 0x08;
        }
    }
}

// The program's first screen: blue, a six-line title box and a two-line prompt box with
// shadows, the largest frame a session sends (the benchmark gives its size).
TEST_F(MirrorTest, BlueScreenWithTwoBoxesFirstFrame) {
    OpenTerminal(25, 80);
    for (int row = 0; row < ScreenRows; ++row) PutText(row, 0, std::string(ScreenColumns, ' '), 0x1F);
    DrawBox(3, 18, 43, {"PCX HEADER REPORT", "", "Reads the header of a PCX picture", "and reports what it holds.",
                        "", "Version 1.0"}, 0x1E);
    DrawBox(15, 22, 36, {"Picture file:", ""}, 0x70);
    PutText(17, 24, std::string(32, ' '), 0x0F);
    SetHardwareCursorAt(17, 24);
    Mirror();
    EXPECT_TRUE(ShowsPage());
}

// A reset host knows nothing of the terminal: its next mirror draws the whole page again.
TEST_F(MirrorTest, ResetHostForgetsWhatWasSent) {
    OpenTerminal(25, 80);
    PutText(0, 0, "page", 0x1E);
    SetHardwareCursorAt(0, 4);
    Mirror();
    ASSERT_EQ(Mirror(), "");
    ResetHost();
    EXPECT_NE(Mirror().find("page"), std::string::npos);
}

// In mode 7 the page lives at B000:0000; the mirror shows that page.
TEST_F(MirrorTest, MonochromeModeShowsItsOwnPage) {
    OpenTerminal(25, 80);
    VideoModeByte() = 7;
    PutText(0, 0, "mono", 0x07);
    SetHardwareCursorAt(0, 4);
    Mirror();
    EXPECT_TRUE(ShowsPage());
    EXPECT_EQ(CellAt(0, 0).chars[0], uint32_t('m'));
}

}  // namespace
