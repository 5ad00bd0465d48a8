// The toolkit's dialogues and its start-up: a one-line editor, the prompt box that asks for a
// line of text, the message box that waits for a key or a click, and ToolkitInit. Also the
// names and the flag the main program keeps here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t NameStringMax = 80;  // characters a name string holds: the three below

extern std::string InputText;   // the text the latest PromptBox returned
extern std::string SourceName;  // the picture's name, kept for the main program
extern std::string ReportName;  // the report's name, kept for the main program
extern bool WriteFailed;        // creating the report failed
extern uint8_t NormalFg;        // text colour set at start-up
extern uint8_t NormalBg;        // background set at start-up; the screen is cleared in it

// The codes that EditLine puts into its text, 32 to 128: ASCII's printable characters, 127 and Ç.
constexpr uint8_t FirstEditCode = 32, LastEditCode = 128;
// Edits a line in a field max columns wide at (x, y) until Enter or Esc, or the left or right
// mouse button standing for them; LastKey is then EnterKey or EscKey. Returns the text in the field.
std::string EditLine(int16_t x, int16_t y, int16_t max);

// BoxLines with an input line under them; InputText and LastKey tell what was typed and how
// it ended. The screen and SaveDepth are as before; BoxLines is empty.
void PromptBox(int16_t x, int16_t y);

// Shows BoxLines until a key, a click or the 0 of an extended key; LastKey holds it.
void MessageBox(int16_t x, int16_t y);

void ToolkitInit();  // names, flags, colours, empty lines, hidden pointer, a blue screen
