// What the terminal can draw, asked of it: the answers read as they come, and the asking done
// by the real program (hdrvue -n --show on a picture of the decoder tests' generator) in a
// pseudo-terminal that the test answers as kitty, an xterm as a VT340, a default xterm or a
// terminal that answers nothing. Afterwards the terminal keeps its modes and holds no byte unread.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstring>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <vterm.h>
#include "picture/pcx_generator.h"
#include "show/terminal_graphics.h"
#include "support/pictures.h"
#include "support/programs.h"
#include "support/pty_session.h"
#include "support/scratch.h"

struct AnswersCase {
    const char* name;
    const char* bytes;
    GraphicsAnswers answers;
};
const AnswersCase AnswersCases[] = {
    {"Nothing", "", {}},
    {"KittyThenAttributes", "\x1b_Gi=31;OK\x1b\\\x1b[?62;c", {true, true, false, 0}},
    {"KittyRefuses", "\x1b_Gi=31;EINVAL:bad\x1b\\\x1b[?62;c", {true, false, false, 0}},
    {"KittyNotYetWhole", "\x1b_Gi=31;OK", {false, false, false, 0}},
    {"Vt340", "\x1b[?63;1;2;4;6;9;15;22c", {true, false, true, 0}},
    {"DefaultXterm", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", {true, false, false, 0}},
    {"FourTooEarly", "\x1b[?1;4c", {true, false, false, 0}},  // a VT100 with option 4 has no sixel
    {"FourOnlyFirst", "\x1b[?64;44c", {true, false, false, 0}},  // 44 is not 4
    {"Registers", "\x1b[?1;0;1024S\x1b[?63;4c", {true, false, true, 1024}},
    {"RegistersRefused", "\x1b[?1;3;0S\x1b[?63;4c", {true, false, true, 0}},
    {"RegistersFailedWithACount", "\x1b[?1;2;4096S\x1b[?63;4c", {true, false, true, 0}},  // status 2: an error
    {"LevelTwoWithSixel", "\x1b[?62;4;22c", {true, false, true, 0}},  // a VT200-level terminal with sixel
    {"AttributesNotYetWhole", "\x1b[?63;4", {false, false, false, 0}},
    {"KittyAfterAttributes", "\x1b[?62;c\x1b_Gi=31;OK\x1b\\", {true, false, false, 0}},
    {"TypedBetween", "ab\x1b[A\x1b[?63;4c", {true, false, true, 0}},  // keys typed meanwhile are passed over
};
class AnswersTest : public testing::TestWithParam<AnswersCase> {};
TEST_P(AnswersTest, SayWhatTheTerminalDraws) {
    const AnswersCase& c = GetParam();
    GraphicsAnswers answers = ReadGraphicsAnswers(c.bytes);
    EXPECT_EQ(answers.complete, c.answers.complete);
    EXPECT_EQ(answers.kitty, c.answers.kitty);
    EXPECT_EQ(answers.sixel, c.answers.sixel);
    EXPECT_EQ(answers.colour_registers, c.answers.colour_registers);
}
INSTANTIATE_TEST_SUITE_P(Show, AnswersTest, testing::ValuesIn(AnswersCases),
                         [](const testing::TestParamInfo<AnswersCase>& info) { return info.param.name; });

const char KittyQuery[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";
const char AttributesQuery[] = "\x1b[c";  // alone, where the kitty query is not sent
const char RegistersQuery[] = "\x1b[?1;1;0S\x1b[c";

// A step of the terminal's side: once the program has written after (since the step before),
// the terminal sends reply (late_ms later, as over a slow link), then the program is sent signal
// (when not 0).
struct TerminalStep {
    const char* after;
    std::string reply;
    int signal = 0;
    int late_ms = 0;
};

// What a run of the program left.
struct ProbeRun {
    std::string output;       // every byte it wrote
    int status = -1;          // its wait status
    int unread = -1;          // bytes left unread on the terminal after it ended
    bool modes_kept = false;  // the terminal's modes after it are those before
    int steps_taken = 0;      // how many of the steps came to pass
};

// How a run's terminal is set: by default an 80x24 window of 8x16-pixel cells, the program's
// standard input the terminal and one picture named.
struct ProbeStart {
    bool input_apart = false;  // standard input is /dev/null, not the terminal
    bool then_input = false;   // standard input (the terminal) is the next picture, waited for once the first is shown
    winsize size {24, 80, 640, 384};
    // The program's environment, whatever the test's own: TERM xterm-256color, no COLORTERM, not
    // inside tmux or GNU screen; then these set.
    std::vector<std::pair<const char*, const char*>> environment;
};

// Runs hdrvue -n --show on picture in a pseudo-terminal, leading a session of its own, the
// terminal's side taking steps in order.
static ProbeRun RunProbe(const std::string& picture, const std::vector<TerminalStep>& steps, ProbeStart start = {}) {
    ProbeRun run;
    int master = -1, slave = -1;
    bool input_apart = start.input_apart, then_input = start.then_input;
    if (openpty(&master, &slave, nullptr, nullptr, &start.size) != 0) return run;
    termios before {};
    tcgetattr(slave, &before);
    auto started = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        int input = input_apart ? open("/dev/null", O_RDONLY) : slave;
        dup2(input, 0);
        dup2(slave, 1);
        close(master);
        setenv("TERM", "xterm-256color", 1);
        for (const char* name : {"COLORTERM", "TMUX", "STY"}) unsetenv(name);
        for (auto [name, value] : start.environment) setenv(name, value, 1);
        execl(HDRVUE_PROGRAM, "hdrvue", "-n", "--show", picture.c_str(), then_input ? "-" : nullptr, nullptr);
        _exit(127);
    }
    size_t matched = 0;  // the output up to here has been matched by a step
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() - started < std::chrono::milliseconds(SessionWaitMs)) {
        pollfd ready {master, POLLIN, 0};
        if (poll(&ready, 1, 20) > 0) {
            char bytes[65536];
            ssize_t got = read(master, bytes, sizeof bytes);
            if (got > 0) run.output.append(bytes, size_t(got));
        }
        while (run.steps_taken < int(steps.size())) {
            const TerminalStep& step = steps[size_t(run.steps_taken)];
            size_t at = run.output.find(step.after, matched);
            if (at == std::string::npos) break;
            matched = at + std::strlen(step.after);
            if (step.late_ms > 0) usleep(useconds_t(step.late_ms) * 1000);
            (void)!write(master, step.reply.data(), step.reply.size());
            if (step.signal != 0) kill(pid, step.signal);
            ++run.steps_taken;
        }
        ended = waitpid(pid, &run.status, WNOHANG) == pid;
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &run.status, 0);
    }
    for (pollfd ready {master, POLLIN, 0}; poll(&ready, 1, 50) > 0;) {  // what was written last
        char bytes[65536];
        ssize_t got = read(master, bytes, sizeof bytes);
        if (got <= 0) break;
        run.output.append(bytes, size_t(got));
    }
    ioctl(slave, FIONREAD, &run.unread);
    termios after {};
    tcgetattr(slave, &after);
    run.modes_kept = SameModes(before, after);
    close(master);
    close(slave);
    return run;
}

// Where the picture begins: after the last query.
static size_t PictureStart(const std::string& output) {
    size_t last = output.rfind("\x1b[c");
    return last == std::string::npos ? 0 : last + 3;
}

// The protocol of the picture written after the last query.
static std::string ShownProtocol(const std::string& output) {
    std::string after = output.substr(PictureStart(output));
    if (after.find("\x1b_Ga=T") != std::string::npos) return "kitty";
    if (after.find("\x1bP") != std::string::npos) return "sixel";
    if (after.find("\u2580") != std::string::npos || after.find("\u2584") != std::string::npos) return "half blocks";
    return "nothing";
}

// The most colour registers a sixel uses: one more than the highest it sets.
static int RegistersUsed(const std::string& output) {
    int most = 0;
    std::regex definition("#(\\d+);2;");
    for (auto found = std::sregex_iterator(output.begin(), output.end(), definition); found != std::sregex_iterator(); ++found) {
        most = std::max(most, std::stoi((*found)[1]) + 1);
    }
    return most;
}

class AskTerminalTest : public testing::Test {
protected:
    void SetUp() override {
        Folder = MakeScratchFolder();
        ASSERT_FALSE(Folder.empty());
        Picture = Folder + "/PICTURE.PCX";
        ASSERT_TRUE(WritePcx(FewColoursPicture(40, 30, 64), Picture));  // more colours than a VT340's registers
    }

    // The image as an RGB PCX picture; its lines made long enough for no mode to be guessed
    // when wide, so that its pixels are square.
    static bool WritePcx(const RgbImage& image, const std::string& path, unsigned bytes_per_line = 0) {
        SourcePicture source {unsigned(image.width), unsigned(image.height), 8, 3, bytes_per_line, image.bytes};
        std::vector<uint8_t> file = MakePcx(source, {});
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        return bool(out);
    }
    void TearDown() override {
        EndSession();
        ForgetFaults();
        RemoveScratchFolder(Folder);
    }

    // The terminal as the program leaves it, whatever it was asked and answered.
    static void ExpectTerminalGivenBack(const ProbeRun& run) {
        EXPECT_TRUE(run.modes_kept);
        EXPECT_EQ(run.unread, 0) << "an answer left for the shell";
        // Before the picture, the report's lines, then the queries and nothing else: no answer
        // echoed on the screen.
        std::string before = run.output.substr(0, PictureStart(run.output));
        std::string lines = before.substr(0, before.find('\x1b'));  // the first query's start
        EXPECT_NE(lines.find("\r\nLikely graphics mode: "), std::string::npos) << lines;
        EXPECT_EQ(lines.find('^'), std::string::npos) << lines;
        before.erase(0, lines.size());
        for (const char* query : {KittyQuery, RegistersQuery, AttributesQuery}) {
            for (size_t at; (at = before.find(query)) != std::string::npos;) before.erase(at, std::strlen(query));
        }
        EXPECT_EQ(before, "");
    }

    std::string Folder, Picture;
};

struct DetectionCase {
    const char* name;
    std::vector<TerminalStep> steps;
    const char* protocol;
    int registers;  // for sixel: the most it may use
};
const std::string Vt340Attributes = "\x1b[?63;1;2;3;4;6;8;9;15;16;29c";
const std::vector<DetectionCase> DetectionCases = {
    {"Kitty", {{KittyQuery, "\x1b_Gi=31;OK\x1b\\\x1b[?62;c"}}, "kitty", 0},
    {"Vt340TellsItsRegisters", {{KittyQuery, Vt340Attributes}, {RegistersQuery, "\x1b[?1;0;256S" + Vt340Attributes}}, "sixel", 64},
    {"Vt340KeepsThemToItself", {{KittyQuery, Vt340Attributes}, {RegistersQuery, Vt340Attributes}}, "sixel", 16},
    {"Vt340InPieces", {{KittyQuery, "\x1b[?63;1;"}, {"", "4c"}, {RegistersQuery, "\x1b[?1;0;"}, {"", "8S" + Vt340Attributes}}, "sixel", 8},
    {"DefaultXterm", {{KittyQuery, "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"}}, "half blocks", 0},
    {"KittyRefuses", {{KittyQuery, "\x1b_Gi=31;ENOTSUP\x1b\\\x1b[?62;c"}}, "half blocks", 0},
};
TEST_F(AskTerminalTest, ShowsWithWhatTheTerminalAnswers) {
    for (const DetectionCase& c : DetectionCases) {
        ProbeRun run = RunProbe(Picture, c.steps);
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << c.name;
        EXPECT_EQ(run.steps_taken, int(c.steps.size())) << c.name;
        EXPECT_EQ(ShownProtocol(run.output), c.protocol) << c.name;
        if (c.registers > 0) {
            EXPECT_EQ(RegistersUsed(run.output), c.registers) << c.name;
        }
        ExpectTerminalGivenBack(run);
    }
}

// The cell's size is the window's pixels over its cells only where the window tells both its
// pixel width and height; else it is the assumed one, which these cells have too.
TEST_F(AskTerminalTest, CellSizeNeedsBothPixelSides) {
    std::vector<TerminalStep> kitty = {{KittyQuery, "\x1b_Gi=31;OK\x1b\\\x1b[?62;c"}};
    auto picture_keys = [](const ProbeRun& run) {
        std::vector<KittyChunk> chunks = ReadKittyChunks(run.output.substr(PictureStart(run.output)));
        return chunks.empty() ? std::map<std::string, std::string> {} : chunks[0].keys;
    };
    std::map<std::string, std::string> told = picture_keys(RunProbe(Picture, kitty));
    ASSERT_EQ(told["a"], "T");
    for (winsize size : {winsize {24, 80, 640, 0}, winsize {24, 80, 0, 384}, winsize {24, 80, 0, 0}}) {
        ProbeRun run = RunProbe(Picture, kitty, {.size = size});
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << size.ws_xpixel << "x" << size.ws_ypixel;
        std::map<std::string, std::string> keys = picture_keys(run);
        EXPECT_EQ(keys["c"], told["c"]) << size.ws_xpixel << "x" << size.ws_ypixel;
        EXPECT_EQ(keys["r"], told["r"]) << size.ws_xpixel << "x" << size.ws_ypixel;
    }
}

TEST_F(AskTerminalTest, SilenceIsHalfBlocksAfterTheWait) {
    ProbeRun run = RunProbe(Picture, {});
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
    EXPECT_EQ(ShownProtocol(run.output), "half blocks");
    EXPECT_NE(run.output.find(KittyQuery), std::string::npos);
    ExpectTerminalGivenBack(run);
}

// A terminal far away (ssh over a slow link) answers late: its answers are still waited for and
// read, so that the picture has the terminal's protocol and nothing is left for the shell.
TEST_F(AskTerminalTest, LateAnswersAreWaitedForAndReadAway) {
    const std::string Vt340 = "\x1b[?63;1;2;4c";
    ProbeRun run = RunProbe(Picture, {{KittyQuery, Vt340, 0, 700}, {RegistersQuery, "\x1b[?1;0;64S" + Vt340, 0, 700}});
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
    EXPECT_EQ(run.steps_taken, 2);
    EXPECT_EQ(ShownProtocol(run.output), "sixel");
    ExpectTerminalGivenBack(run);
}

// Inside tmux or GNU screen, told by their variables or by TERM, the kitty query (which they
// would take for a title) is not sent: the device attributes alone are asked, which they answer.
TEST_F(AskTerminalTest, InsideAMultiplexerAsksOnlyWhatItPassesOn) {
    const std::vector<std::pair<const char*, const char*>> Insides[] = {
        {{"TMUX", "/tmp/tmux-0/default,4242,0"}},
        {{"STY", "4242.pts-0.host"}},
        {{"TERM", "screen.xterm-256color"}},
        {{"TERM", "tmux-256color"}},
    };
    for (const auto& inside : Insides) {
        ProbeRun run = RunProbe(Picture, {{AttributesQuery, "\x1b[?1;2c"}}, {.environment = inside});
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << inside[0].first << "=" << inside[0].second;
        EXPECT_EQ(run.output.find("\x1b_G"), std::string::npos) << inside[0].first << "=" << inside[0].second;
        EXPECT_EQ(ShownProtocol(run.output), "half blocks") << inside[0].first << "=" << inside[0].second;
        ExpectTerminalGivenBack(run);
    }
}

// The colour codes a picture's half blocks use: every SGR number, 38 and 48 with what follows
// them as one (38;5;n as "38;5", 38;2;r;g;b as "38;2").
static std::set<std::string> ColourCodes(const std::string& picture) {
    std::set<std::string> codes;
    std::regex sgr("\x1b\\[([0-9;]*)m");
    for (auto found = std::sregex_iterator(picture.begin(), picture.end(), sgr); found != std::sregex_iterator(); ++found) {
        std::stringstream numbers((*found)[1]);
        for (std::string number; std::getline(numbers, number, ';');) {
            if (number == "38" || number == "48") {
                std::string kind;
                std::getline(numbers, kind, ';');
                for (int skipped = 0; skipped < (kind == "5" ? 1 : 3); ++skipped) std::getline(numbers, number, ';');
                codes.insert("38/48;" + kind);
            } else {
                codes.insert(number);
            }
        }
    }
    return codes;
}

// Inside GNU screen, whose terminfo entry names 8 colours, half blocks come in the 8 ANSI
// colours (SGR 30..37 and 40..47), whatever COLORTERM the shell inherited: screen would show
// the 256-colour codes in its eight, badly. Where its entry names 256, the 256-colour codes.
TEST_F(AskTerminalTest, HalfBlocksTakeTheColoursTerminfoNames) {
    const std::vector<std::pair<const char*, const char*>> EightColours = {
        {"TERM", "screen"}, {"STY", "4242.pts-0.host"}, {"COLORTERM", "truecolor"}};
    ProbeRun run = RunProbe(Picture, {{AttributesQuery, "\x1b[?1;2c"}}, {.environment = EightColours});
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
    ASSERT_EQ(ShownProtocol(run.output), "half blocks");
    for (const std::string& code : ColourCodes(run.output.substr(PictureStart(run.output)))) {
        int number = std::stoi(code.substr(0, 2));
        EXPECT_TRUE(code == "0" || (number >= 30 && number <= 37) || (number >= 40 && number <= 47)) << code;
    }
    run = RunProbe(Picture, {{AttributesQuery, "\x1b[?1;2c"}}, {.environment = {{"TERM", "screen-256color"}}});
    EXPECT_EQ(ColourCodes(run.output.substr(PictureStart(run.output))), (std::set<std::string> {"0", "38/48;5"}));
}

// What a shell command prints, without its last new line.
static std::string CommandOutput(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char bytes[4096];
    for (size_t got; (got = fread(bytes, 1, sizeof bytes, pipe)) > 0;) output.append(bytes, got);
    pclose(pipe);
    if (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
}

// In a real tmux (a server on a socket in the test's folder), the picture is shown in a pane
// whose title stays the one it had: tmux took the kitty query for a title.
TEST_F(AskTerminalTest, TmuxPaneKeepsItsTitle) {
    if (!OnPath("tmux")) GTEST_SKIP() << "no tmux here";
    std::string tmux = "tmux -S '" + Folder + "/tmux.socket' -f /dev/null ";  // a server of its own, gone with the folder
    std::ofstream(Folder + "/run.sh") << "printf '\\033]2;before\\033\\\\'\n"
                                      << "'" HDRVUE_PROGRAM "' -n --show '" << Picture << "'\n"
                                      << tmux << "wait-for -S shown\n"
                                      << "exec sleep 60\n";
    ASSERT_EQ(std::system((tmux + "new-session -d -s probe -x 80 -y 24 'sh " + Folder + "/run.sh'").c_str()), 0);
    EXPECT_EQ(std::system(("timeout 20 " + tmux + "wait-for shown").c_str()), 0) << "the picture was never shown";
    EXPECT_EQ(CommandOutput(tmux + "display-message -p -t probe '#{pane_title}'"), "before");
    EXPECT_NE(CommandOutput(tmux + "capture-pane -p -t probe").find("\u2580"), std::string::npos) << "no half blocks";
    (void)!std::system((tmux + "kill-server").c_str());
}

TEST_F(AskTerminalTest, NoTerminalToHearTheAnswersIsNotAsked) {
    ProbeRun run = RunProbe(Picture, {}, {.input_apart = true});
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
    EXPECT_EQ(run.output.find("\x1b[c"), std::string::npos);
    EXPECT_EQ(ShownProtocol(run.output), "half blocks");
}

// Ctrl-C typed or sent, or an ending signal, while the terminal is asked: the program ends by
// that signal, the terminal given back, the picture not begun.
TEST_F(AskTerminalTest, EndsBySignalsWhileAsking) {
    const std::pair<TerminalStep, int> Cases[] = {
        {{KittyQuery, "\x03"}, SIGINT},       // typed: a byte while the terminal is raw
        {{KittyQuery, "", SIGINT}, SIGINT},   // sent
        {{KittyQuery, "", SIGTERM}, SIGTERM},
        {{KittyQuery, "", SIGHUP}, SIGHUP},
    };
    for (const auto& [step, signal_number] : Cases) {
        ProbeRun run = RunProbe(Picture, {step});
        EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == signal_number) << strsignal(signal_number);
        EXPECT_EQ(ShownProtocol(run.output), "nothing");
        ExpectTerminalGivenBack(run);
    }
}

// The suspend character while asked: the modes go back for the stop (a program leading its own
// session is not stopped, but takes the same way), and the terminal is asked again.
TEST_F(AskTerminalTest, AsksAgainAfterASuspend) {
    ProbeRun run = RunProbe(Picture, {{KittyQuery, "\x1a"}, {KittyQuery, "\x1b_Gi=31;OK\x1b\\\x1b[?62;c"}});
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
    EXPECT_EQ(run.steps_taken, 2);
    EXPECT_EQ(ShownProtocol(run.output), "kitty");
    ExpectTerminalGivenBack(run);
}

// Ctrl-Z while the program waits for a silent terminal's answers, as a job-control shell runs it
// (the fault shim raises the suspend within that wait): while the program is stopped the shell
// has the terminal in the modes it had; continued, the program asks again and shows the picture.
TEST_F(AskTerminalTest, SuspendWhileAskingGivesTheTerminalBack) {
    PreloadFault(SignalBeforeTimedWait, std::to_string(SIGTSTP));
    ASSERT_TRUE(StartJobSession(Folder, JobPlace::Foreground, CtrlZ, {"-n", "--show", "PICTURE.PCX"}));
    ASSERT_TRUE(WaitForStop()) << TerminalDump();
    EXPECT_TRUE(SameModes(SessionModes(), ModesBefore)) << "the shell would read a raw terminal";
    SignalProgram(SIGCONT);
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), 0);
    size_t first = ProgramOutput.find(KittyQuery);
    EXPECT_NE(ProgramOutput.find(KittyQuery, first + 1), std::string::npos) << "not asked again";
    ExpectTerminalRestored();
}

// Once the picture is shown, the signals act as they did before: Ctrl-C ends the program as it
// ends any command, here while it waits for the next picture on its standard input. The picture
// is one row of half blocks, so its end is the first row's.
TEST_F(AskTerminalTest, SignalsAreReleasedAfterThePicture) {
    ASSERT_TRUE(WritePcx(GradientPicture(800, 2), Picture, 800));
    ProbeRun run = RunProbe(Picture, {{KittyQuery, "\x1b[?62;c"}, {"\x1b[0m\r\n", "", SIGINT}}, {.then_input = true});
    EXPECT_EQ(run.steps_taken, 2);
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGINT);
    ExpectTerminalGivenBack(run);
}

// Whether every sixel begun in the stream is ended (ST) before the next begins and at the end.
static bool SixelsEnded(const std::string& stream) {
    for (size_t at = 0; (at = stream.find("\x1bP", at)) != std::string::npos;) {
        size_t end = stream.find("\x1b\\", at), next = stream.find("\x1bP", at + 2);
        if (end == std::string::npos || end > next) return false;
        at = end + 2;
    }
    return true;
}

// How many pictures the stream begins in the protocol.
static int PicturesBegun(const std::string& stream, const std::string& protocol) {
    std::string start = protocol == "kitty" ? "\x1b_Ga=T" : "\x1bP";
    int count = 0;
    for (size_t at = 0; (at = stream.find(start, at)) != std::string::npos; at += start.size()) ++count;
    return count;
}

// The run's output read by libvterm, 80x24, as a terminal that draws the pictures would move its cursor
// over them, and then the shell's prompt: in place of each kitty picture, the cursor moved right
// by its columns (onto the next line's start past the last column) and down to its last row, as
// kitty moves it; in place of each sixel, down to the last text row of 16-pixel cells it touched,
// as xterm leaves it. Other kitty sequences (the query, a cut upload's last chunk) are dropped.
struct PromptPlace {
    std::string row;        // the text of the row the prompt begins on
    int row_number = 0;     // that row, from 0
    int column = 0;         // the column it begins in, from 0
    int picture_top = -1;   // the row the last picture began on, as it is once the prompt is there
    int picture_rows = 0;   // how many rows it covers
};

static int ScrolledRows;  // how many rows the terminal of PromptAfter has scrolled off its top

static PromptPlace PromptAfter(const std::string& output) {
    VTerm* terminal = vterm_new(24, 80);
    vterm_set_utf8(terminal, 1);
    VTermScreen* screen = vterm_obtain_screen(terminal);
    static VTermScreenCallbacks callbacks {};
    callbacks.sb_pushline = [](int, const VTermScreenCell*, void*) { return ++ScrolledRows, 1; };
    vterm_screen_set_callbacks(screen, &callbacks, nullptr);
    vterm_screen_reset(screen, 1);
    VTermState* state = vterm_obtain_state(terminal);
    ScrolledRows = 0;
    PromptPlace place;
    int scrolled_at_top = 0;
    auto feed = [&](const std::string& bytes) { vterm_input_write(terminal, bytes.data(), bytes.size()); };
    auto cursor = [&] {
        VTermPos at {};
        vterm_state_get_cursorpos(state, &at);
        return at;
    };
    size_t at = 0;
    while (at < output.size()) {
        size_t kitty = output.find("\x1b_G", at), sixel = output.find("\x1bP", at), next = std::min(kitty, sixel);
        feed(output.substr(at, next - at));
        if (next == std::string::npos) break;
        size_t end = output.find("\x1b\\", next);
        end = end == std::string::npos ? output.size() : end + 2;
        if (next == kitty && output.compare(kitty, 6, "\x1b_Ga=T") == 0) {
            std::map<std::string, std::string> keys = ReadKittyChunks(output.substr(kitty, end - kitty)).at(0).keys;
            int columns = std::stoi(keys["c"]), picture_rows = std::stoi(keys["r"]);
            place.picture_top = cursor().row, place.picture_rows = picture_rows, scrolled_at_top = ScrolledRows;
            for (size_t chunk = kitty; chunk != std::string::npos; chunk = output.find("\x1b_G", end)) {
                size_t chunk_end = output.find("\x1b\\", chunk);
                end = chunk_end == std::string::npos ? output.size() : chunk_end + 2;
                if (ReadKittyChunks(output.substr(chunk, end - chunk)).at(0).keys["m"] != "1") break;
            }
            feed(std::string(size_t(picture_rows - 1), '\n'));
            feed(cursor().col + columns >= 80 ? "\r\n" : "\x1b[" + std::to_string(columns) + "C");
        } else if (next == sixel) {
            std::smatch size;
            std::string picture = output.substr(sixel, end - sixel);
            if (std::regex_search(picture, size, std::regex("\"1;1;(\\d+);(\\d+)"))) {
                place.picture_top = cursor().row, place.picture_rows = (std::stoi(size[2]) + 15) / 16;
                scrolled_at_top = ScrolledRows;
                feed(std::string(size_t(place.picture_rows - 1), '\n'));
            }
        }
        at = end;
    }
    feed("$ ");
    VTermPos prompt = cursor();
    char text[256] = {};
    size_t length = vterm_screen_get_text(screen, text, sizeof text - 1, VTermRect {prompt.row, prompt.row + 1, 0, 80});
    vterm_free(terminal);
    place.picture_top -= ScrolledRows - scrolled_at_top;  // where the picture's top row is now
    place.row = std::string(text, length);
    place.row_number = prompt.row;
    place.column = prompt.col - 2;
    return place;
}

// In every protocol the picture ends with the cursor at the start of the line below it, where
// the shell's prompt then goes: after a kitty picture narrower than the window and one as wide
// as it, after a sixel (which xterm ends on its last row), after half blocks; the terminal
// scrolls the report up for each.
struct BelowCase {
    const char* name;
    std::string answer;
    int width, height;
};
void PrintTo(const BelowCase& c, std::ostream* out) { *out << c.name; }
const BelowCase BelowCases[] = {
    {"KittyNarrow", "\x1b_Gi=31;OK\x1b\\\x1b[?62;c", 40, 300},
    {"KittyFullWidth", "\x1b_Gi=31;OK\x1b\\\x1b[?62;c", 800, 150},
    {"Sixel", "\x1b[?63;1;2;4c", 640, 480},
    {"HalfBlocks", "\x1b[?64;1;2c", 640, 480},
};
class BelowPictureTest : public AskTerminalTest, public testing::WithParamInterface<BelowCase> {};

TEST_P(BelowPictureTest, LeavesTheCursorOnTheLineBelow) {
    const BelowCase& c = GetParam();
    ASSERT_TRUE(WritePcx(GradientPicture(c.width, c.height), Picture, unsigned(c.width)));
    std::vector<TerminalStep> steps = {{KittyQuery, c.answer}};
    if (c.answer.find("4c") != std::string::npos) steps.push_back({RegistersQuery, c.answer});
    ProbeRun run = RunProbe(Picture, steps);
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
    PromptPlace place = PromptAfter(run.output);
    if (std::string(c.name) == "HalfBlocks") {
        std::string picture = run.output.substr(PictureStart(run.output));
        place.picture_rows = int(std::count(picture.begin(), picture.end(), '\n'));
        place.picture_top = place.row_number - place.picture_rows;  // its rows are all it wrote
        EXPECT_EQ(picture.substr(picture.size() - 2), "\r\n");
    }
    ASSERT_GT(place.picture_rows, 0) << "no picture shown";
    EXPECT_EQ(place.row_number, place.picture_top + place.picture_rows) << "the picture's rows " << place.picture_top
                                                                       << ".." << place.picture_top + place.picture_rows - 1;
    EXPECT_EQ(place.column, 0);
    EXPECT_EQ(place.row, "$ ");
}

INSTANTIATE_TEST_SUITE_P(Show, BelowPictureTest, testing::ValuesIn(BelowCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Ctrl-Z typed, Ctrl-C typed, or a signal that ends the program, while a kitty or sixel picture
// is written (the terminal reads none of it until the program has the signal, so it is cut off):
// the cut picture is closed as its protocol needs, so that the terminal takes what follows, text
// and later programs' pictures; a suspend then shows the picture again whole, the others end the
// program by their signal.
struct CutCase {
    const char* name;
    const char* protocol;
    std::string typed;
    int signal_number;  // sent, or the one the typed key raises
};
void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }
const CutCase CutCases[] = {
    {"KittySuspended", "kitty", "\x1a", SIGTSTP},  {"KittyInterrupted", "kitty", "\x03", SIGINT},
    {"KittyTerminated", "kitty", "", SIGTERM},     {"SixelSuspended", "sixel", "\x1a", SIGTSTP},
    {"SixelInterrupted", "sixel", "\x03", SIGINT}, {"SixelTerminated", "sixel", "", SIGTERM},
};
class CutPictureTest : public AskTerminalTest, public testing::WithParamInterface<CutCase> {};

TEST_P(CutPictureTest, ClosesThePictureOnEveryWayOut) {
    const CutCase& c = GetParam();
    ASSERT_TRUE(WritePcx(GradientPicture(640, 480), Picture));
    bool kitty = std::string(c.protocol) == "kitty";
    const std::string Vt340 = "\x1b[?63;1;2;4c";
    std::vector<TerminalStep> steps = {{KittyQuery, kitty ? "\x1b_Gi=31;OK\x1b\\\x1b[?62;c" : Vt340}};
    if (!kitty) steps.push_back({RegistersQuery, Vt340});
    steps.push_back({kitty ? "\x1b_Ga=T" : "\x1bP", c.typed, c.typed.empty() ? c.signal_number : 0});
    ProbeRun run = RunProbe(Picture, steps);
    ASSERT_EQ(run.steps_taken, int(steps.size()));
    bool suspended = c.signal_number == SIGTSTP;
    if (suspended) {
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
    } else {
        EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == c.signal_number) << run.status;
    }
    std::string pictures = run.output.substr(PictureStart(run.output));
    EXPECT_EQ(PicturesBegun(pictures, c.protocol), suspended ? 2 : 1);
    if (kitty) {
        EXPECT_EQ(KittyStreamFault(pictures), "");
        std::vector<KittyChunk> chunks = ReadKittyChunks(pictures);
        size_t first_upload = 0;
        for (size_t at = 0; at < chunks.size() && (at == 0 || chunks[at].keys.count("a") == 0); ++at) {
            first_upload += chunks[at].payload.size();
        }
        EXPECT_LT(first_upload, 640u * 352 * 4) << "the picture was whole before the signal";
    } else {
        EXPECT_TRUE(SixelsEnded(pictures));
        std::smatch size;
        ASSERT_TRUE(std::regex_search(pictures, size, std::regex("\"1;1;(\\d+);(\\d+)")));
        size_t bands = size_t(std::count(pictures.begin(), pictures.begin() + pictures.find("\x1b\\"), '-')) + 1;
        EXPECT_LT(bands, (std::stoul(size[2]) + 5) / 6) << "the picture was whole before the signal";
    }
    EXPECT_EQ(PromptAfter(run.output).row, "$ ") << "the shell's prompt is not shown on a line of its own";
    ExpectTerminalGivenBack(run);
}

INSTANTIATE_TEST_SUITE_P(Show, CutPictureTest, testing::ValuesIn(CutCases),
                         [](const auto& info) { return std::string(info.param.name); });
