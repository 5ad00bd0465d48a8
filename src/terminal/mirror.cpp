#include "terminal/mirror.h"
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include "pc/codepage.h"
#include "pc/host_calls.h"
#include "pc/memory.h"
#include "picture/pc_colours.h"
#include "terminal/signals_and_modes.h"

// Cells are kept as the terminal shows them: the character in the low byte, the attribute in
// the high byte. A blank (0, space or 255) keeps only its background, the one thing about it
// that shows, so that changing the colour of an empty cell sends nothing and blanks can be
// erased in their background.
constexpr uint16_t UnknownCell = 0xFFFF;  // never a shown cell: a blank has character 0x20

static bool TerminalUnknown = true;  // the next mirror starts from a terminal of unknown contents
int TerminalRows = ScreenRows;
int TerminalColumns = ScreenColumns;
bool ColoursExact;
static int ShownRows, ShownColumns;          // the part of the page that fits on the terminal
static uint16_t SentCells[ScreenRows][ScreenColumns];  // what the terminal shows of the page

// The terminal's pen, as our last bytes left it. Auto-wrap is off, so the pen and the cursor
// are all the state that our output depends on.
constexpr int DefaultColour = -1;  // the terminal's own colour, after SGR 0
struct Pen {
    int foreground, background;  // 0..15 and 0..7 in PC colours, or DefaultColour
    bool blink;
};
static bool PenKnown;      // false until a first SGR 0 puts the pen in a state we know
static Pen TerminalPen;

struct CursorPlace {
    bool known;       // false until a first absolute move
    int row, column;  // counted from 0
};
static CursorPlace TerminalCursor;  // where the terminal cursor stands
enum class Visibility { Unknown, Hidden, Shown };
static Visibility CursorVisibility;

static const uint8_t AnsiOfPcColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void ForgetMirror() { TerminalUnknown = true; }

static bool IsBlank(uint8_t character) { return character == 0 || character == ' ' || character == 0xFF; }

static const uint8_t* PageCell(int row, int column) { return TextCell(column, row); }

static uint16_t ShownCell(int row, int column) {
    const uint8_t* cell = PageCell(row, column);
    if (IsBlank(cell[0])) return uint16_t(' ' | (cell[1] & 0x70) << 8);
    return uint16_t(cell[0] | cell[1] << 8);
}

static bool Changed(int row, int column) { return ShownCell(row, column) != SentCells[row][column]; }
static bool IsBlankCell(uint16_t cell) { return (cell & 0xFF) == ' '; }
static int BackgroundOf(uint16_t cell) { return cell >> 12 & 7; }

static void AddCode(std::string& codes, const std::string& code) {
    if (!codes.empty()) codes += ';';
    codes += code;
}
static void AddCode(std::string& codes, int code) { AddCode(codes, std::to_string(code)); }

// SGR codes: a colour is its base plus its ANSI index.
constexpr int SgrForeground = 30, SgrBrightForeground = 90, SgrBackground = 40;
constexpr int SgrBlink = 5, SgrBlinkOff = 25;

// A PC colour as the SGR codes for it: its ANSI colour, or its own red, green, blue after
// 38;2 (text) or 48;2 (background).
static std::string ExactColourCodes(int base, int colour) {
    const uint8_t* rgb = PcColours[colour];
    return std::to_string(base) + ";2;" + std::to_string(rgb[0]) + ";" + std::to_string(rgb[1]) + ";" + std::to_string(rgb[2]);
}
static std::string ForegroundCode(int colour) {
    if (ColoursExact) return ExactColourCodes(38, colour);
    return std::to_string((colour < 8 ? SgrForeground : SgrBrightForeground) + AnsiOfPcColor[colour & 7]);
}
static std::string BackgroundCode(int colour) {
    if (ColoursExact) return ExactColourCodes(48, colour);
    return std::to_string(SgrBackground + AnsiOfPcColor[colour]);
}

static Pen PenOf(uint8_t attribute) { return {attribute & 15, attribute >> 4 & 7, (attribute & 0x80) != 0}; }

// The SGR codes that set the pen from nothing: SGR 0, then what differs from the terminal's own
// pen. A blank shows only its background, so for a blank that is all they set.
static std::string FullPenCodes(const Pen& want, bool blank) {
    std::string codes = "0";
    if (!blank) AddCode(codes, ForegroundCode(want.foreground));
    AddCode(codes, BackgroundCode(want.background));
    if (!blank && want.blink) AddCode(codes, SgrBlink);
    return codes;
}

// The SGR codes that change the known pen into want, no more; "" when it shows the same.
static std::string PenChangeCodes(const Pen& want, bool blank) {
    std::string codes;
    if (!blank && want.foreground != TerminalPen.foreground) AddCode(codes, ForegroundCode(want.foreground));
    if (want.background != TerminalPen.background) AddCode(codes, BackgroundCode(want.background));
    if (!blank && want.blink != TerminalPen.blink) AddCode(codes, want.blink ? SgrBlink : SgrBlinkOff);
    return codes;
}

// The pen after the codes for a cell: a blank's text colour and blink were not sent, so the
// pen keeps its own, or the terminal's default when the codes began with SGR 0.
static Pen PenAfter(const Pen& want, bool blank, bool reset) {
    if (!blank) return want;
    return {reset ? DefaultColour : TerminalPen.foreground, want.background, !reset && TerminalPen.blink};
}

// Sets the pen for an attribute (a blank: its background) with the shorter of the changes
// and a fresh start from SGR 0; only a fresh start while the pen is unknown.
static void SetPen(std::string& out, uint8_t attribute, bool blank) {
    Pen want = PenOf(attribute);
    std::string changes = PenKnown ? PenChangeCodes(want, blank) : "";
    if (PenKnown && changes.empty()) return;
    std::string fresh = FullPenCodes(want, blank);
    bool reset = !PenKnown || fresh.size() < changes.size();
    out += "\x1b[" + (reset ? fresh : changes) + "m";
    TerminalPen = PenAfter(want, blank, reset);
    PenKnown = true;
}

static void SetPen(std::string& out, uint16_t cell) { SetPen(out, uint8_t(cell >> 8), IsBlankCell(cell)); }

static bool PenFits(uint16_t cell) {
    Pen pen = PenOf(uint8_t(cell >> 8));
    if (IsBlankCell(cell)) return pen.background == TerminalPen.background;
    return pen.foreground == TerminalPen.foreground && pen.background == TerminalPen.background &&
           pen.blink == TerminalPen.blink;
}

static void AppendGlyph(std::string& out, uint16_t cell) {
    AppendUtf8(out, IsBlankCell(cell) ? U' ' : UnicodeOfCp437[cell & 0xFF]);
}

// A control sequence with one count; a count of 1 is left out, as every terminal defaults it.
static std::string Sequence(int count, char final) {
    return count == 1 ? std::string("\x1b[") + final : "\x1b[" + std::to_string(count) + final;
}

static std::string ShortestOf(std::initializer_list<std::string> codes) {
    return *std::min_element(codes.begin(), codes.end(),
                             [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
}

static std::string HorizontalMove(int from, int to) {
    if (from == to) return "";
    if (to == 0) return "\r";
    if (to == from - 1) return "\b";
    std::string absolute = Sequence(to + 1, 'G');
    return ShortestOf({to > from ? Sequence(to - from, 'C') : Sequence(from - to, 'D'), absolute});
}

static std::string VerticalMove(int from, int to) {
    if (from == to) return "";
    std::string absolute = Sequence(to + 1, 'd');
    return ShortestOf({to > from ? Sequence(to - from, 'B') : Sequence(from - to, 'A'), absolute});
}

std::string CursorPositionCode(int row, int column) {
    if (column == 0) return Sequence(row + 1, 'H');
    return "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

// The shortest move of the terminal cursor to a cell: CUP, or relative and single-axis moves
// (CR, BS, CUF, CUB, CUU, CUD, CHA, VPA) that xterm, VTE, tmux and the Linux console all know.
static std::string MoveCode(const CursorPlace& from, int row, int column) {
    std::string cup = CursorPositionCode(row, column);
    if (!from.known) return cup;
    return ShortestOf({cup, VerticalMove(from.row, row) + HorizontalMove(from.column, column)});
}

// The bytes that reach a cell further along the cursor's row by writing again the unchanged
// cells in between, or "" with false when one of them needs another pen.
static bool GapBytes(int row, int column, std::string& bytes) {
    const CursorPlace& from = TerminalCursor;
    if (!from.known || !PenKnown || row != from.row || column <= from.column) return false;
    for (int gap = from.column; gap < column; ++gap) {
        if (!PenFits(SentCells[row][gap])) return false;
        AppendGlyph(bytes, SentCells[row][gap]);
    }
    return true;
}

static void MoveTerminalCursor(std::string& out, int row, int column) {
    if (TerminalCursor.known && TerminalCursor.row == row && TerminalCursor.column == column) return;
    std::string move = MoveCode(TerminalCursor, row, column), gap;
    out += GapBytes(row, column, gap) && gap.size() <= move.size() ? gap : move;
    TerminalCursor = {true, row, column};
}

// Where the terminal cursor stands after writing a cell: one column on, but with auto-wrap off
// it stays in the terminal's last column.
static int ColumnAfter(int column) { return std::min(column + 1, TerminalColumns - 1); }

static int WriteCell(std::string& out, int row, int column) {
    uint16_t cell = ShownCell(row, column);
    MoveTerminalCursor(out, row, column);
    SetPen(out, cell);
    AppendGlyph(out, cell);
    SentCells[row][column] = cell;
    TerminalCursor.column = ColumnAfter(column);
    return column + 1;
}

static bool HardwareCursorShown(int& row, int& column) {
    column = CursorColumnByte();
    row = CursorRowByte();
    return row < ShownRows && column < ShownColumns;
}

// What a move from a cell to the next place the mirror writes at, or to the cursor after the
// last such place, costs; moves that never happen cost nothing.
static size_t CostOfNextMove(const CursorPlace& from, int row, int column) {
    for (; row < ShownRows; ++row, column = 0) {
        while (column < ShownColumns && !Changed(row, column)) ++column;
        if (column < ShownColumns) break;
    }
    if (row >= ShownRows && !HardwareCursorShown(row, column)) return 0;
    return MoveCode(from, row, column).size();
}

// The column after the run of blanks like the one at column.
static int BlankRunEnd(int row, int column) {
    uint16_t blank = ShownCell(row, column);
    int end = column;
    while (end < ShownColumns && ShownCell(row, end) == blank) ++end;
    return end;
}

// Blanks from column first, where the terminal cursor stands, to column last, as spaces or as
// an erase (EL when the run reaches the terminal's last column, else ECH), whichever costs less
// with the move that follows.
static void SendBlanks(std::string& out, int row, int first, int last, bool to_line_end) {
    int count = last - first + 1;
    std::string erase = to_line_end ? "\x1b[K" : Sequence(count, 'X');
    CursorPlace after_spaces {true, row, ColumnAfter(last)};
    size_t spaces_cost = size_t(count) + CostOfNextMove(after_spaces, row, last + 1);
    size_t erase_cost = erase.size() + CostOfNextMove(TerminalCursor, row, last + 1);
    if (spaces_cost <= erase_cost) {
        out.append(size_t(count), ' ');
        TerminalCursor = after_spaces;
    } else {
        out += erase;
    }
}

// A run of changed blanks of one background, from the cell at column on, up to its last
// changed cell, in that background. Returns the column after what it sent.
static int EraseRun(std::string& out, int row, int column) {
    uint16_t blank = ShownCell(row, column);
    int end = BlankRunEnd(row, column);
    int last = end - 1;
    while (!Changed(row, last)) --last;
    MoveTerminalCursor(out, row, column);
    SetPen(out, blank);
    SendBlanks(out, row, column, last, end == TerminalColumns);
    std::fill(&SentCells[row][column], &SentCells[row][last + 1], blank);
    return last + 1;
}

// The most common background of the blanks on the shown part of the page.
static int CommonBackground(int& count) {
    int counts[8] = {};
    for (int row = 0; row < ShownRows; ++row) {
        for (int column = 0; column < ShownColumns; ++column) {
            uint16_t cell = ShownCell(row, column);
            if (IsBlankCell(cell)) ++counts[BackgroundOf(cell)];
        }
    }
    int* most = std::max_element(counts, counts + 8);
    count = *most;
    return int(most - counts);
}

// A terminal of unknown contents: nothing it shows can be relied on. When the page covers all
// of it, clearing it in the page's most common background leaves only the other cells to write;
// a larger terminal keeps its own contents outside the page, so there every cell is written.
static void StartFrame(std::string& out) {
    TerminalUnknown = false;
    PenKnown = false;
    TerminalCursor.known = false;
    CursorVisibility = Visibility::Unknown;
    ShownRows = std::min(TerminalRows, ScreenRows);
    ShownColumns = std::min(TerminalColumns, ScreenColumns);
    std::fill(&SentCells[0][0], &SentCells[0][0] + ScreenRows * ScreenColumns, UnknownCell);
    int count = 0, background = CommonBackground(count);
    if (TerminalRows > ScreenRows || TerminalColumns > ScreenColumns || count == 0) return;
    uint16_t blank = uint16_t(' ' | background << 12);
    SetPen(out, blank);
    out += ClearScreen;
    for (int row = 0; row < ShownRows; ++row) std::fill(SentCells[row], SentCells[row] + ShownColumns, blank);
}

// A pen that does not even fit the background under a shown cursor would change before the
// next write there (a typed key echoed); it changes now to all of that cell's attribute, the
// likeliest pen of text typed into a field cleared in it, so that the echo is its glyph alone.
static void PlaceCursor(std::string& out) {
    int row = 0, column = 0;
    bool shown = HardwareCursorShown(row, column);
    if (shown) {
        MoveTerminalCursor(out, row, column);
        uint8_t attribute = PageCell(row, column)[1];
        if (!PenKnown || (attribute >> 4 & 7) != TerminalPen.background) SetPen(out, attribute, false);
    }
    Visibility wanted = shown ? Visibility::Shown : Visibility::Hidden;
    if (CursorVisibility == wanted) return;
    out += shown ? CursorHidden.given_back : CursorHidden.taken;
    CursorVisibility = wanted;
}

// The host mirrors at every poll, and most mirrors find nothing changed: the PC tells so.
void BuildMirror(std::string& out) {
    if (!TakePageChange() && !TerminalUnknown) return;
    if (TerminalUnknown) StartFrame(out);
    for (int row = 0; row < ShownRows; ++row) {
        for (int column = 0; column < ShownColumns;) {
            if (!Changed(row, column)) {
                ++column;
            } else if (IsBlankCell(ShownCell(row, column))) {
                column = EraseRun(out, row, column);
            } else {
                column = WriteCell(out, row, column);
            }
        }
    }
    PlaceCursor(out);
}
