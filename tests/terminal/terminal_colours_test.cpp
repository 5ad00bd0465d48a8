// How many colours the terminal shows, told by the environment: the system's own compiled
// terminfo entries, entries compiled by tic for the test in both of their formats, and COLORTERM.
#include "terminal/terminal_colours.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include "support/scratch.h"

struct ColourCountCase {
    const char* name;
    const char* term;
    const char* colour_term;  // nullptr: unset
    int count;
};
void PrintTo(const ColourCountCase& c, std::ostream* out) { *out << c.name; }
const ColourCountCase ColourCountCases[] = {
    {"GnuScreen", "screen", nullptr, 8},
    {"GnuScreenInATrueColourShell", "screen", "truecolor", 8},  // an inherited COLORTERM: screen has 8
    {"Xterm256", "xterm-256color", nullptr, 256},
    {"Xterm256TrueColour", "xterm-256color", "truecolor", TrueColourCount},
    {"Xterm256TwentyFourBit", "xterm-256color", "24bit", TrueColourCount},
    {"SixteenOfItsOwn", "hdrvue-sixteen", nullptr, 16},          // a legacy entry, 16-bit numbers
    {"DirectOfItsOwn", "hdrvue-direct", nullptr, TrueColourCount},  // an entry of 32-bit numbers
    {"NoEntry", "hdrvue-no-such-terminal", nullptr, 256},
    {"NoColoursNamed", "vt100", nullptr, 256},
};

class ColourCountTest : public testing::TestWithParam<ColourCountCase> {
protected:
    void SetUp() override {
        Folder = MakeScratchFolder();
        ASSERT_FALSE(Folder.empty());
        std::ofstream(Folder + "/entries.src") << "hdrvue-sixteen|sixteen colours for a test,\n\tcolors#16, pairs#256,\n"
                                               << "hdrvue-direct|direct colour for a test,\n\tcolors#0x1000000, pairs#0x10000,\n";
        ASSERT_EQ(std::system(("tic -x -o '" + Folder + "' '" + Folder + "/entries.src' 2>/dev/null").c_str()), 0);
        for (const char* name : {"TERM", "COLORTERM", "TERMINFO", "TERMINFO_DIRS"}) {
            const char* value = std::getenv(name);
            Saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        setenv("TERMINFO_DIRS", (Folder + ":").c_str(), 1);  // the test's entries, then the system's
    }
    void TearDown() override {
        for (const auto& [name, value] : Saved) {
            if (value) setenv(name, value->c_str(), 1);
            else unsetenv(name);
        }
        RemoveScratchFolder(Folder);
    }
    std::string Folder;
    std::vector<std::pair<const char*, std::optional<std::string>>> Saved;
};

TEST_P(ColourCountTest, IsWhatTheEnvironmentTells) {
    const ColourCountCase& c = GetParam();
    setenv("TERM", c.term, 1);
    if (c.colour_term != nullptr) setenv("COLORTERM", c.colour_term, 1);
    EXPECT_EQ(TerminalColourCount(), c.count);
}

INSTANTIATE_TEST_SUITE_P(Terminal, ColourCountTest, testing::ValuesIn(ColourCountCases),
                         [](const auto& info) { return std::string(info.param.name); });
