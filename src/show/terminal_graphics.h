// What the terminal of standard output can draw, asked of it once: the kitty graphics protocol,
// sixel and how many colour registers it has, or neither. The asking takes the input terminal's
// modes and the process's signals (terminal/signals_and_modes) only while it waits, and gives
// them back on every way out.
#pragma once
#include <string_view>

enum class GraphicsProtocol { HalfBlocks, Sixel, Kitty };

struct TerminalGraphics {
    GraphicsProtocol protocol = GraphicsProtocol::HalfBlocks;
    int colour_registers = 0;  // for sixel: how many colours one picture may use
};

// How long the terminal has to answer: its device attributes, which every VT-like terminal sends
// after its other answers, end the wait at once, so this is for a terminal far away (ssh over a
// slow link), whose answers must not be left for the shell, or one that answers nothing.
constexpr int GraphicsAnswerMs = 2000;
// The registers of a sixel terminal that does not tell their number: a VT340's.
constexpr int AssumedColourRegisters = 16;

// What the terminal's answers say, read from the bytes that came so far.
struct GraphicsAnswers {
    bool complete = false;     // the primary device attributes came: every answer before them is in
    bool kitty = false;        // the kitty query was answered OK before them
    bool sixel = false;        // they name a level 2 terminal or above (62 on) with sixel (4)
    int colour_registers = 0;  // what the graphics attributes query answered; 0 when not
};
GraphicsAnswers ReadGraphicsAnswers(std::string_view bytes);

// Asks the terminal on standard input and output, when both are terminals, within
// GraphicsAnswerMs for each question; half blocks when it does not answer or there is no terminal
// to ask. Inside tmux or GNU screen (TMUX or STY set, TERM screen* or tmux*) the kitty query is
// not sent: they pass it on to no terminal, and take it for a title. Ctrl-C typed or sent, or any signal that ends the program, ends it by that signal with
// the terminal given back; a suspend gives it back while stopped and asks again once continued.
// The caller has the signals caught (CatchSignals).
TerminalGraphics AskTerminalGraphics();
