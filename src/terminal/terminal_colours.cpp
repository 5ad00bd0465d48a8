#include "terminal/terminal_colours.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

// Where the terminal library looks for compiled entries, in its order: TERMINFO, the user's own,
// TERMINFO_DIRS, then the system's.
static std::vector<std::string> TerminfoFolders() {
    std::vector<std::string> folders;
    if (const char* own = std::getenv("TERMINFO")) folders.push_back(own);
    if (const char* home = std::getenv("HOME")) folders.push_back(std::string(home) + "/.terminfo");
    std::string_view listed = std::getenv("TERMINFO_DIRS") ? std::getenv("TERMINFO_DIRS") : "";
    for (size_t end; !listed.empty(); listed.remove_prefix(std::min(end + 1, listed.size()))) {
        end = listed.find(':');
        if (end != 0) folders.emplace_back(listed.substr(0, end));
    }
    for (const char* system : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) folders.push_back(system);
    return folders;
}

// The first bytes of the entry for term, which hold its numbers; "" when there is none.
static std::string EntryStart(const std::string& term) {
    static const char Hex[] = "0123456789abcdef";
    std::string hex {Hex[uint8_t(term[0]) >> 4], Hex[term[0] & 15]};
    for (const std::string& folder : TerminfoFolders()) {
        for (const std::string& letter : {term.substr(0, 1), hex}) {  // Linux's name, and macOS's
            int file = open((folder + "/" + letter + "/" + term).c_str(), O_RDONLY | O_CLOEXEC);
            if (file < 0) continue;
            char bytes[4096];
            ssize_t got = read(file, bytes, sizeof bytes);
            close(file);
            if (got > 0) return std::string(bytes, size_t(got));
        }
    }
    return "";
}

// A compiled entry: six little-endian 16-bit numbers (the magic, 0432, or 01036 where the
// entry's numbers are 32-bit; the sizes of the names and of the booleans; the count of
// numbers; ...), the names, a byte for each boolean, a byte more to end on an even place, then
// the numbers, of which colors is the fourteenth. -1 when absent or unreadable.
static int ColoursOfEntry(const std::string& entry) {
    auto word = [&](size_t at) { return int(uint8_t(entry[at])) | int(uint8_t(entry[at + 1])) << 8; };
    constexpr int LegacyMagic = 0432, WideMagic = 01036;
    constexpr size_t HeaderSize = 12, ColorsNumber = 13;
    if (entry.size() < HeaderSize) return -1;
    size_t number_size = word(0) == LegacyMagic ? 2 : word(0) == WideMagic ? 4 : 0;
    size_t at = HeaderSize + size_t(word(2)) + size_t(word(4));
    at += at % 2;
    if (number_size == 0 || size_t(word(6)) <= ColorsNumber) return -1;
    at += ColorsNumber * number_size;
    if (at + number_size > entry.size()) return -1;
    int32_t colours = number_size == 2 ? int16_t(word(at)) : int32_t(uint32_t(word(at)) | uint32_t(word(at + 2)) << 16);
    return colours;
}

static bool SaysTrueColour() {
    const char* colour_term = std::getenv("COLORTERM");
    return colour_term != nullptr && (std::strcmp(colour_term, "truecolor") == 0 || std::strcmp(colour_term, "24bit") == 0);
}

int TerminalColourCount() {
    const char* term = std::getenv("TERM");
    int entry = term == nullptr || *term == '\0' || std::strchr(term, '/') ? -1 : ColoursOfEntry(EntryStart(term));
    if (entry > 0 && entry < 256) return entry;
    if (SaysTrueColour()) return TrueColourCount;
    return entry > 0 ? entry : 256;
}

bool TerminalShowsTrueColour() { return SaysTrueColour() && TerminalColourCount() >= TrueColourCount; }
