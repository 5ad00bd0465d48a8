#include "pc/files.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <algorithm>
#include <cctype>
#include <csignal>
#include <gtest/gtest.h>
#include "support/fat_disk.h"
#include "support/faults.h"
#include "support/pty_session.h"
#include "support/sample_reports.h"
#include "support/scratch.h"

namespace fs = std::filesystem;

// What a folder holds before a step, each entry named as the system has it.
enum class Kind { File, ReadOnly, Link, Folder };
struct Entry {
    const char* name;
    Kind kind;
    const char* target = nullptr;  // of a link
};

class FileServices : public testing::Test {
protected:
    std::string Folder;
    void SetUp() override {
        StartFileServices();
        Folder = MakeScratchFolder();
        ASSERT_FALSE(Folder.empty()) << "no scratch folder";
    }
    void TearDown() override { RemoveScratchFolder(Folder); }
    std::string PathOf(const std::string& name) { return Folder + "/" + name; }

    void Plant(const std::vector<Entry>& entries) {
        for (const Entry& entry : entries) {
            std::string path = PathOf(entry.name);
            fs::create_directories(fs::path(path).parent_path());
            switch (entry.kind) {
            case Kind::File: std::ofstream(path) << entry.name; break;
            case Kind::ReadOnly: std::ofstream(path) << entry.name; fs::permissions(path, fs::perms::owner_read); break;
            case Kind::Link: ASSERT_EQ(symlink(entry.target, path.c_str()), 0) << path; break;
            case Kind::Folder: fs::create_directory(path); break;
            }
        }
    }
};

// A name asked for, in the code page, and the file it opens: the name as found, or why none.
struct OpenCase {
    const char* name;
    std::vector<Entry> entries;
    const char* asked;
    const char* found;   // as found, also for a file refused; nullptr when none is found
    const char* reason;  // the failure's words, when nothing opens
};

const OpenCase OpenCases[] = {
    {"Exact", {{"PIC.PCX", Kind::File}}, "PIC.PCX", "PIC.PCX", nullptr},
    {"SmallLetters", {{"pic.pcx", Kind::File}}, "PIC.PCX", "pic.pcx", nullptr},  // copied from a DOS disk
    {"MixedCase", {{"Pic.Pcx", Kind::File}}, "pIC.pcx", "Pic.Pcx", nullptr},
    {"ExactAmongVariants", {{"PIC.PCX", Kind::File}, {"pic.pcx", Kind::File}}, "pic.pcx", "pic.pcx", nullptr},
    {"Ambiguous", {{"pic.pcx", Kind::File}, {"Pic.pcx", Kind::File}}, "PIC.PCX", nullptr,
     "ambiguous: 2 files match ignoring case"},
    {"AsciiLettersOnly", {{"\xc3\xa9.PCX", Kind::File}}, "\x90.pcx", nullptr, "No such file or directory"},  // é is not É
    {"UpperHalfExact", {{"\xc3\xa9.PCX", Kind::File}}, "\x82.pcx", "\x82.PCX", nullptr},  // é in code page 437
    {"Missing", {{"OTHER.PCX", Kind::File}}, "PIC.PCX", nullptr, "No such file or directory"},
    {"FolderTakenAsGiven", {{"SUB/PIC.PCX", Kind::File}}, "sub/PIC.PCX", nullptr, "No such file or directory"},
    {"VariantInAFolder", {{"SUB/pic.pcx", Kind::File}}, "SUB/PIC.PCX", "SUB/pic.pcx", nullptr},
    // the exact name is the one meant, even when it leads nowhere
    {"DanglingLinkExact", {{"PIC.PCX", Kind::Link, "MISSING"}, {"pic.pcx", Kind::File}}, "PIC.PCX", nullptr,
     "No such file or directory"},
    {"LinkToAFile", {{"PIC.PCX", Kind::Link, "REAL"}, {"REAL", Kind::File}}, "PIC.PCX", "PIC.PCX", nullptr},
    {"Folder", {{"PIC.PCX", Kind::Folder}}, "PIC.PCX", "PIC.PCX", "not a regular file"},
    {"FolderVariant", {{"pic.pcx", Kind::Folder}}, "PIC.PCX", "pic.pcx", "not a regular file"},
};

class OpenTest : public FileServices, public testing::WithParamInterface<OpenCase> {};

TEST_P(OpenTest, FindsTheOneFileOfTheName) {
    const OpenCase& c = GetParam();
    Plant(c.entries);
    std::string found = "untouched";
    FileIdentity identity {};
    int handle = OpenExistingFile(PathOf(c.asked), found, identity);
    uint16_t result = IoResult();
    if (c.reason != nullptr) {
        EXPECT_LT(handle, 0);
        EXPECT_NE(result, 0);
        EXPECT_EQ(IoFailureReason, c.reason);
        EXPECT_EQ(found, c.found == nullptr ? "untouched" : PathOf(c.found));
        return;
    }
    ASSERT_GE(handle, 0) << IoFailureReason;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(found, PathOf(c.found));
    struct stat status {};
    ASSERT_EQ(fstat(handle, &status), 0);
    EXPECT_EQ(identity.inode, status.st_ino);
    CloseFile(handle);
    EXPECT_EQ(IoResult(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, OpenTest, testing::ValuesIn(OpenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A report's name checked before a new file takes it: the name as found, and why it may not.
struct ReplaceCase {
    const char* name;
    std::vector<Entry> entries;
    const char* asked;
    const char* found;
    const char* refusal;  // nullptr when the name may be taken
    bool is_picture = false;  // the file asked for is the picture just read, which no report may replace
};

const ReplaceCase ReplaceCases[] = {
    {"New", {}, "PIC.RPT", "PIC.RPT", nullptr},
    {"Existing", {{"PIC.RPT", Kind::File}}, "PIC.RPT", "PIC.RPT", nullptr},
    {"VariantIsTheReport", {{"pic.rpt", Kind::File}}, "PIC.RPT", "pic.rpt", nullptr},  // never a second report
    {"Ambiguous", {{"pic.rpt", Kind::File}, {"Pic.rpt", Kind::File}}, "PIC.RPT", "PIC.RPT",
     "ambiguous: 2 files match ignoring case"},
    {"ReadOnly", {{"PIC.RPT", Kind::ReadOnly}}, "PIC.RPT", "PIC.RPT", "read-only file"},
    {"ReadOnlyVariant", {{"pic.rpt", Kind::ReadOnly}}, "PIC.RPT", "pic.rpt", "read-only file"},
    {"Link", {{"PIC.RPT", Kind::Link, "OTHER"}, {"OTHER", Kind::File}}, "PIC.RPT", "PIC.RPT", "symbolic link"},
    {"DanglingLinkVariant", {{"pic.rpt", Kind::Link, "MISSING"}}, "PIC.RPT", "pic.rpt", "symbolic link"},
    {"Folder", {{"PIC.RPT", Kind::Folder}}, "PIC.RPT", "PIC.RPT", "not a regular file"},
    {"ThePicture", {{"PIC.RPT", Kind::File}}, "PIC.RPT", "PIC.RPT", "it is the picture itself", true},
};

class ReplaceTest : public FileServices, public testing::WithParamInterface<ReplaceCase> {};

TEST_P(ReplaceTest, TakesOnlyAPlainWritableFile) {
    const ReplaceCase& c = GetParam();
    Plant(c.entries);
    FileIdentity keep {};
    if (c.is_picture) {
        struct stat status {};
        ASSERT_EQ(stat(PathOf(c.asked).c_str(), &status), 0);
        keep = {status.st_dev, status.st_ino};
    }
    std::vector<std::string> before = FolderListing(Folder);
    std::string name = PathOf(c.asked);
    FileIdentity found_identity {};
    CheckReplaceable(name, keep, false, found_identity);
    uint16_t result = IoResult();
    EXPECT_EQ(name, PathOf(c.found));
    EXPECT_EQ(result != 0, c.refusal != nullptr);
    if (c.refusal != nullptr) {
        EXPECT_EQ(IoFailureReason, c.refusal);
    }
    EXPECT_EQ(FolderListing(Folder), before) << "a check touches nothing";
}

INSTANTIATE_TEST_SUITE_P(Files, ReplaceTest, testing::ValuesIn(ReplaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The folder's names are kept from one look-up to the next while the folder is unchanged; a
// change within the same second (other nanoseconds) is a change.
TEST_F(FileServices, FolderChangedWithinTheSecondIsListedAgain) {
    const timespec first[2] = {{1700000000, 100}, {1700000000, 100}};  // atime, mtime
    const timespec second[2] = {{1700000000, 200}, {1700000000, 200}};
    ASSERT_EQ(utimensat(AT_FDCWD, Folder.c_str(), first, 0), 0);
    std::string found;
    FileIdentity identity {};
    EXPECT_LT(OpenExistingFile(PathOf("LATE.PCX"), found, identity), 0) << "the folder is listed, empty";
    IoResult();
    Plant({{"late.pcx", Kind::File}});
    ASSERT_EQ(utimensat(AT_FDCWD, Folder.c_str(), second, 0), 0);
    int handle = OpenExistingFile(PathOf("LATE.PCX"), found, identity);
    ASSERT_GE(handle, 0) << "the folder's old names were taken: " << IoFailureReason;
    EXPECT_EQ(found, PathOf("late.pcx"));
    CloseFile(handle);
}

// A name moved into the folder after it was listed, from another folder or from another name in
// it (mv, rsync's last step), is found in another letter case, as a name made there is: the
// change watch tells it, whatever the folder's time says.
TEST_F(FileServices, NameMovedInAfterTheListingIsFound) {
    Plant({{"elsewhere/pic.pcx", Kind::File}, {"PARTIAL.TMP", Kind::File}});
    std::string found;
    FileIdentity identity {};
    EXPECT_LT(OpenExistingFile(PathOf("PIC.PCX"), found, identity), 0) << "the folder is listed without it";
    IoResult();
    ASSERT_EQ(rename(PathOf("elsewhere/pic.pcx").c_str(), PathOf("pic.pcx").c_str()), 0);
    ASSERT_EQ(rename(PathOf("PARTIAL.TMP").c_str(), PathOf("second.pcx").c_str()), 0);
    for (auto [asked, name] : {std::pair {"PIC.PCX", "pic.pcx"}, std::pair {"SECOND.PCX", "second.pcx"}}) {
        int handle = OpenExistingFile(PathOf(asked), found, identity);
        ASSERT_GE(handle, 0) << asked << ": " << IoFailureReason;
        EXPECT_EQ(found, PathOf(name));
        CloseFile(handle);
    }
}

// A temporary's name is hidden beside its file's, with a letter or digit for each random byte,
// whatever the byte.
TEST(TemporaryName, IsHiddenBesideTheFileWithALetterForEachByte) {
    for (int byte = 0; byte < 256; ++byte) {
        uint8_t random[TemporaryRandomLength];
        std::fill(std::begin(random), std::end(random), uint8_t(byte));
        std::string name = TemporaryNameFor("disk/PIC.RPT", random);
        ASSERT_EQ(name.substr(0, 14), "disk/.PIC.RPT.") << byte;
        ASSERT_EQ(name.size(), 14 + TemporaryRandomLength) << byte;
        for (char letter : name.substr(14)) {
            ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(letter))) << "byte " << byte << " gives " << int(letter);
        }
    }
}

// A second writer changes the folder between the file services' look-ups: the name found is the
// one a listing taken at that instant would give. Each row: what the folder holds when it is
// listed, the names the writer then makes or removes, whether the run then writes a file of its own there (which changes the
// folder's time as well), whether the writer puts the folder's time back as a clock with coarse
// ticks leaves it for a change within the tick, and what p2999.rpt is then found as.
struct RaceCase {
    const char* name;
    std::vector<Entry> before;
    std::vector<Entry> made;
    const char* removed;  // or nullptr
    bool own_write;
    bool same_tick;
    const char* found;
    const char* refusal;  // nullptr when the name may be taken
};

const RaceCase RaceCases[] = {
    {"MadeBeforeAWriteOfTheRun", {}, {{"P2999.RPT", Kind::File}}, nullptr, true, false, "P2999.RPT", nullptr},
    {"TwoMadeBeforeAWriteOfTheRun", {}, {{"P2999.RPT", Kind::File}, {"p2999.Rpt", Kind::File}}, nullptr, true, false,
     "p2999.rpt", "ambiguous: 2 files match ignoring case"},
    {"MadeWithinTheListingsTick", {}, {{"P2999.RPT", Kind::File}}, nullptr, false, true, "P2999.RPT", nullptr},
    {"RemovedWithinTheListingsTick", {{"P2999.RPT", Kind::File}}, {}, "P2999.RPT", false, true, "p2999.rpt", nullptr},
};

void PrintTo(const RaceCase& c, std::ostream* out) { *out << c.name; }

class RaceTest : public FileServices, public testing::WithParamInterface<RaceCase> {};

TEST_P(RaceTest, FindsWhatTheFolderHoldsNow) {
    const RaceCase& c = GetParam();
    Plant(c.before);
    struct stat listed {};
    ASSERT_EQ(stat(Folder.c_str(), &listed), 0);
    FileIdentity keep {}, identity {};
    std::string name = PathOf("p1.rpt");
    CheckReplaceable(name, keep, false, identity);  // the folder is listed
    ASSERT_EQ(IoResult(), 0);
    Plant(c.made);
    if (c.removed != nullptr) {
        ASSERT_EQ(unlink(PathOf(c.removed).c_str()), 0);
    }
    if (c.own_write) {
        int handle = CreateOutputFile(PathOf("p1.rpt"), keep, false);
        WriteTextLines(handle, {"p1"});
        CloseOutputFile(handle, identity);
        ASSERT_EQ(IoResult(), 0) << IoFailureReason;
    }
    const timespec times[2] = {listed.st_atim, listed.st_mtim};
    if (c.same_tick) {
        ASSERT_EQ(utimensat(AT_FDCWD, Folder.c_str(), times, 0), 0);
    }
    name = PathOf("p2999.rpt");
    CheckReplaceable(name, keep, false, identity);
    EXPECT_EQ(IoResult() != 0, c.refusal != nullptr);
    if (c.refusal != nullptr) {
        EXPECT_EQ(IoFailureReason, c.refusal);
    }
    EXPECT_EQ(name, PathOf(c.found));
}

INSTANTIATE_TEST_SUITE_P(Files, RaceTest, testing::ValuesIn(RaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A replacing report has a hidden temporary name from its link until the rename puts it over the
// old report. Every kind of signal whose default ends the process, sent while the run hangs in
// that rename (a disk that no longer answers), ends the run by that signal and takes the
// temporary with it; the old report stays whole.
struct EndingCase {
    const char* name;
    int signal_number;
};
const EndingCase EndingCases[] = {
    {"HangUp", SIGHUP},         {"Interrupt", SIGINT},    {"Quit", SIGQUIT},     {"Terminate", SIGTERM},
    {"User", SIGUSR2},          {"Alarm", SIGALRM},       {"Poll", SIGPOLL},     {"CpuLimit", SIGXCPU},
    {"StackFault", SIGSTKFLT},  {"Power", SIGPWR},        // the two the list once lacked
    {"FirstRealTime", SIGRTMIN}, {"RealTime", SIGRTMIN + 5}, {"LastRealTime", SIGRTMAX},
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

class EndingSignalRun : public SessionTest, public testing::WithParamInterface<EndingCase> {
protected:
    void TearDown() override {
        std::remove(Told().c_str());
        SessionTest::TearDown();
    }
    std::string Told() { return Folder + ".renames"; }
};

TEST_P(EndingSignalRun, LeavesNoTemporaryOfAReplacingReport) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    ASSERT_TRUE(std::ofstream(Folder + "/VGA256.RPT", std::ios::binary) << "old\r\n");
    PreloadFault(HangRename, "1");
    PreloadFault(RenameTold, Told());
    ASSERT_TRUE(StartSession(Folder, {.arguments = {"VGA256"}, .output_path = "/dev/null"}));
    for (int waited = 0; waited < SessionWaitMs && FileBytes(Told()).empty(); waited += 5) usleep(5000);
    ASSERT_FALSE(FileBytes(Told()).empty()) << "the report never came to its rename";
    SignalProgram(GetParam().signal_number);
    ASSERT_TRUE(WaitForExit()) << "the hung rename held the signal";
    EXPECT_EQ(SessionExitSignal(), GetParam().signal_number);
    for (const std::string& name : FolderListing(Folder)) {
        EXPECT_NE(name[0], '.') << "left behind: " << name;
    }
    EXPECT_EQ(FileBytes(Folder + "/VGA256.RPT"), "old\r\n");
}

INSTANTIATE_TEST_SUITE_P(Files, EndingSignalRun, testing::ValuesIn(EndingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A FAT disk's top folder keeps no time: its driver shows 1970 or 1980 whatever changes in it.
// Where no change watch can be set, its names are never taken as current on that time: a report
// that another program makes there during a run (held at a picture read from standard input
// after it has listed the folder and written a report there) is replaced under that program's
// spelling, as a fresh listing finds it, never respelled as the run's own.
class FatDiskRun : public SessionTest {};

TEST_F(FatDiskRun, TopFolderIsNeverTrustedOnItsTime) {
    FatDisk disk;
    if (!MountFatDisk(Folder, disk)) GTEST_SKIP() << "no FAT file system can be made and mounted here";
    struct stat top {};
    EXPECT_EQ(stat(disk.mount.c_str(), &top), 0);
    EXPECT_LT(top.st_mtime, 315619200) << "the disk's top folder has a time";
    PreloadFault(NoChangeWatch, "1");
    // written, not copied: a copy would also set mode bits, which FAT does not keep
    EXPECT_TRUE(std::ofstream(disk.mount + "/p1.pcx", std::ios::binary) << FileBytes(HDRVUE_SAMPLES "/CGA2.PCX"));
    EXPECT_TRUE(std::ofstream(disk.mount + "/p2999.pcx", std::ios::binary) << FileBytes(HDRVUE_SAMPLES "/VGA256.PCX"));
    EXPECT_TRUE(StartSession(disk.mount, {.arguments = {"p1", "-", "p2999"}, .piped_input = true,
                                          .output_path = Folder + "/out", .error_path = Folder + "/err"}));
    for (int waited = 0; waited < SessionWaitMs && FileBytes(disk.mount + "/p1.rpt").empty(); waited += 5) usleep(5000);
    EXPECT_TRUE(std::ofstream(disk.mount + "/P2999.RPT", std::ios::binary) << "made by another program\r\n");
    SendToProgram(FileBytes(disk.mount + "/p1.pcx"));
    CloseProgramInput();
    EXPECT_TRUE(WaitForExit());
    EXPECT_EQ(SessionExitCode(), 0) << FileBytes(Folder + "/err");
    EXPECT_EQ(FolderListing(disk.mount), (std::vector<std::string> {"P2999.RPT", "p1.pcx", "p1.rpt", "p2999.pcx"}));
    EXPECT_EQ(FileBytes(disk.mount + "/P2999.RPT"), SampleReport("VGA256", "\r\n"));
    EndSession();
    UnmountFatDisk(disk);
}
