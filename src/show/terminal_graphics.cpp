#include "show/terminal_graphics.h"
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "pc/files.h"
#include "terminal/clock.h"
#include "terminal/signals_and_modes.h"

// The kitty terminal's own query: would it take a 1x1 RGB image sent directly (a=q only asks,
// shows nothing). It answers ESC _ G i=31 ; OK ESC \ or an error in place of OK.
static const std::string KittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
// Primary device attributes: every terminal answers, and in order, so its answer comes after
// those to every query before it. ESC [ ? level ; feature ... c
static const std::string AttributesQuery = "\x1b[c";
// XTSMGRAPHICS: read (1) the number of colour registers (1). ESC [ ? 1 ; status ; count S,
// status 0 when it knows.
static const std::string RegistersQuery = "\x1b[?1;1;0S";

constexpr char TypedInterrupt = '\x03';  // Ctrl-C, a byte while the input terminal is raw
constexpr int SixelFeature = 4;          // of the attributes: the terminal draws sixel
constexpr int LevelTwo = 62;             // the attributes' first number from a VT200 on

// ESC [ ? numbers separated by ; and one final byte: the numbers, the final byte and where the
// sequence ends; a final of 0 when the sequence is not whole yet.
struct PrivateSequence {
    std::vector<int> numbers {0};
    char final = 0;
    size_t end = 0;
};

static PrivateSequence ReadPrivateSequence(std::string_view bytes, size_t at) {
    PrivateSequence sequence;
    for (sequence.end = at + 3; sequence.end < bytes.size(); ++sequence.end) {
        char byte = bytes[sequence.end];
        if (byte == ';') {
            sequence.numbers.push_back(0);
        } else if (std::isdigit(static_cast<unsigned char>(byte))) {
            sequence.numbers.back() = std::min(sequence.numbers.back() * 10 + (byte - '0'), 1 << 20);
        } else {
            sequence.final = byte;
            ++sequence.end;
            break;
        }
    }
    return sequence;
}

GraphicsAnswers ReadGraphicsAnswers(std::string_view bytes) {
    GraphicsAnswers answers;
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.substr(at, 3) == "\x1b_G") {
            size_t end = bytes.find("\x1b\\", at);
            if (end == std::string_view::npos) break;
            if (bytes.substr(at, end - at).find(";OK") != std::string_view::npos) answers.kitty = true;
            at = end + 2;
        } else if (bytes.substr(at, 3) == "\x1b[?") {
            PrivateSequence sequence = ReadPrivateSequence(bytes, at);
            const std::vector<int>& numbers = sequence.numbers;
            if (sequence.final == 'c') {
                answers.complete = true;
                answers.sixel = numbers[0] >= LevelTwo && std::find(numbers.begin() + 1, numbers.end(), SixelFeature) != numbers.end();
                break;
            }
            if (sequence.final == 'S' && numbers.size() >= 3 && numbers[0] == 1 && numbers[1] == 0) {
                answers.colour_registers = numbers[2];
            }
            if (sequence.final == 0) break;
            at = sequence.end;
        } else {
            ++at;
        }
    }
    return answers;
}


static void EndAsking(int signal_number) {
    GiveBackInputModes();
    DieOfSignal(signal_number);
}

// Acts on what the signal handlers noted while the terminal was asked. True when the program
// was stopped meanwhile: the answers that came before went with the modes, so the question is
// asked again.
static bool ActOnSignals() {
    EmptySignalWake();
    if (BreakSignalled) EndAsking(SIGINT);
    if (EndSignal != 0) EndAsking(EndSignal);
    ContinueSignalled = 0;
    ResizeSignalled = 0;
    if (!SuspendSignalled) return false;
    SuspendSignalled = 0;
    GiveBackInputModes();
    StopAsSuspended();
    RetakeInputModes();
    return true;
}

// Takes what the terminal sent into answers; false when it can be read no more.
static bool ReadAnswerBytes(std::string& answers) {
    char bytes[256];
    ssize_t got = read(InputFd, bytes, sizeof bytes);
    if (got < 0) return errno == EINTR || errno == EAGAIN;
    answers.append(bytes, size_t(got));
    if (answers.find(TypedInterrupt) != std::string::npos) EndAsking(SIGINT);
    return got > 0;
}

// Sends query and waits for the answers until the device attributes come, GraphicsAnswerMs pass
// or the terminal goes, reading away every answer before them; asks again after a suspend.
static GraphicsAnswers Ask(const std::string& query) {
    std::string answers;
    (void)WriteAllBytes(ScreenFd, query);  // a terminal that takes no query answers none: the wait ends it
    timespec asked = MomentNow();
    for (;;) {
        int left = GraphicsAnswerMs - MillisecondsSince(asked);
        if (ReadGraphicsAnswers(answers).complete || left <= 0) break;
        pollfd waits[] = {{InputFd, POLLIN, 0}, {SignalWakeFd, POLLIN, 0}};
        poll(waits, 2, left);
        if (ActOnSignals()) return Ask(query);
        if (waits[0].revents != 0 && !ReadAnswerBytes(answers)) break;
    }
    return ReadGraphicsAnswers(answers);
}

// tmux and GNU screen answer the device attributes themselves, and take an application program
// command they do not know, as the kitty query is to them, for a title.
static bool InsideMultiplexer() {
    const char* term = std::getenv("TERM");
    std::string_view name = term == nullptr ? "" : term;
    return std::getenv("TMUX") != nullptr || std::getenv("STY") != nullptr || name.starts_with("screen") ||
           name.starts_with("tmux");
}

// The answers come on the input terminal: it must be the one the queries go to.
static bool SameTerminalBothWays() {
    struct stat input {}, screen {};
    return isatty(InputFd) && isatty(ScreenFd) && fstat(InputFd, &input) == 0 && fstat(ScreenFd, &screen) == 0 &&
           input.st_rdev == screen.st_rdev;
}

TerminalGraphics AskTerminalGraphics() {
    TerminalGraphics found;
    if (!SameTerminalBothWays()) return found;
    TakeInputModes();
    if (!InputModesTaken) return found;
    GraphicsAnswers first = Ask(InsideMultiplexer() ? AttributesQuery : KittyQuery + AttributesQuery);
    if (first.kitty) {
        found.protocol = GraphicsProtocol::Kitty;
    } else if (first.sixel) {
        GraphicsAnswers registers = Ask(RegistersQuery + AttributesQuery);
        found.protocol = GraphicsProtocol::Sixel;
        found.colour_registers = registers.colour_registers > 0 ? registers.colour_registers : AssumedColourRegisters;
    }
    GiveBackInputModes();
    return found;
}
