// Box lines and layout: the one buffer of numbered text lines that every box shows, how many
// of them belong to the box, how wide they are, their centring, and where a box goes when its
// caller leaves the position open. Nothing here touches the screen.
#pragma once
#include <cstdint>
#include <string_view>

constexpr int TextLineMax = 76;  // characters a text line keeps
constexpr int BoxLineCount = 46;

// A text line of the console's character set; storing a longer text keeps its first 76.
struct TextLine {
    uint8_t length;
    char chars[TextLineMax];
};

void StoreLine(TextLine& line, std::string_view text);
std::string_view LineText(const TextLine& line);

extern TextLine BoxLines[BoxLineCount + 1];  // lines 1..46; entry 0 is unused
extern uint8_t LineCount;  // the last line of the box: 1..46 after CountLines, 0 after ClearLines
extern int16_t MaxWidth;   // the longest of lines 1..LineCount, set by MeasureLines
extern bool CenterText;    // MeasureLines centres the lines within MaxWidth
extern int16_t BoxX;       // column of the box's top-left frame corner; negative: place it
extern int16_t BoxY;       // row of that corner; negative: place it

void CountLines();    // LineCount := the last non-empty line, 1 when all are empty
void MeasureLines();  // CountLines, MaxWidth, then CenterLines when CenterText is set
void CenterLines();   // pads lines 1..LineCount with blanks to MaxWidth, the odd blank at the end
void AutoPlace();     // a negative BoxX or BoxY becomes the centred position
void ClearLines();    // all lines empty, LineCount 0
