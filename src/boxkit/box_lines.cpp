#include "boxkit/box_lines.h"
#include <algorithm>
#include <cstring>
#include "pc/memory.h"

// Where AutoPlace puts a box with no text: its frame corner two columns left of the screen's
// middle (the frame and the blank before the text) and one row above it (the frame). Each
// column of text and each line moves the corner back by half of it.
constexpr int CentredCornerColumn = ScreenColumns / 2 - 2;  // 38
constexpr int CentredCornerRow = ScreenRows / 2 - 1;        // 11

TextLine BoxLines[BoxLineCount + 1];
uint8_t LineCount;
int16_t MaxWidth;
bool CenterText;
int16_t BoxX;
int16_t BoxY;

void StoreLine(TextLine& line, std::string_view text) {
    line.length = uint8_t(std::min<size_t>(text.size(), TextLineMax));
    std::memcpy(line.chars, text.data(), line.length);
}

std::string_view LineText(const TextLine& line) { return {line.chars, line.length}; }

static void AppendBlank(TextLine& line) {
    if (line.length < TextLineMax) line.chars[line.length++] = ' ';
}

static void InsertBlank(TextLine& line) {
    if (line.length == TextLineMax) return;
    std::memmove(line.chars + 1, line.chars, line.length++);
    line.chars[0] = ' ';
}

void CountLines() {
    int i = BoxLineCount;
    while (BoxLines[i].length == 0 && i > 1) --i;
    LineCount = uint8_t(i);
}

void MeasureLines() {
    CountLines();
    MaxWidth = 0;
    for (int i = 1; i <= LineCount; ++i) MaxWidth = std::max<int16_t>(MaxWidth, BoxLines[i].length);
    if (CenterText) CenterLines();
}

void CenterLines() {
    for (int i = 1; i <= LineCount; ++i) {
        TextLine& line = BoxLines[i];
        while (line.length < std::min<int>(MaxWidth, TextLineMax)) {
            AppendBlank(line);
            if (line.length < MaxWidth) InsertBlank(line);
        }
    }
}

void AutoPlace() {
    if (BoxX < 0) BoxX = int16_t(CentredCornerColumn - MaxWidth / 2);
    if (BoxY < 0) BoxY = int16_t(CentredCornerRow - LineCount / 2);
}

void ClearLines() {
    for (TextLine& line : BoxLines) line.length = 0;
    LineCount = 0;
}
