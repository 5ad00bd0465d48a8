#include "report/picture_step.h"
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <gtest/gtest.h>
#include "pc/files.h"
#include "pc/machine.h"
#include "support/sample_reports.h"
#include "support/scratch.h"

// One picture's step on a real folder, as each run takes it: what its record says.
struct StepCase {
    const char* name;
    const char* picture;   // the sample VGA256.PCX under this name, or nullptr for none
    const char* text;      // the picture's bytes instead of the sample's, or nullptr
    const char* report;    // a file already under the report's name, read-only, or nullptr
    const char* asked;     // the name the step is given
    StepOptions options;
    bool picture_read, report_written;
    const char* picture_name;  // as the record has it
    const char* report_name;
    const char* message;  // StepFailureMessage, where the step failed; "" where it did not
};

const StepCase StepCases[] = {
    {"Written", "VGA256.PCX", nullptr, nullptr, "VGA256.PCX", {}, true, true, "VGA256.PCX", "VGA256.RPT", ""},
    // found whatever its case: both names as found, the report's case the picture's
    {"FoundInOtherCase", "vga256.pcx", nullptr, nullptr, "VGA256.PCX", {}, true, true, "vga256.pcx", "vga256.rpt", ""},
    {"Missing", nullptr, nullptr, nullptr, "NONE.PCX", {}, false, false, "NONE.PCX", "",
     "hdrvue: NONE.PCX: cannot open: No such file or directory"},
    {"ReportRefused", "VGA256.PCX", nullptr, "vga256.rpt", "VGA256.PCX", {}, true, false, "VGA256.PCX", "vga256.rpt",
     "hdrvue: vga256.rpt: not written: read-only file"},
    {"NoWrite", "VGA256.PCX", nullptr, "VGA256.RPT", "VGA256.PCX", {.write_report = false}, true, false, "VGA256.PCX",
     "VGA256.RPT", ""},
    // the dialogue reports any header; the command line takes only a PCX picture's
    {"NotAPictureAtThePrompt", "NOTES.TXT", "notes", nullptr, "NOTES.TXT", {}, true, true, "NOTES.TXT", "NOTES.RPT", ""},
    {"NotAPictureOnTheCommandLine", "NOTES.TXT", "notes", nullptr, "NOTES.TXT", {.pictures_only = true}, false, false,
     "NOTES.TXT", "", "hdrvue: NOTES.TXT: not a PCX picture (first byte 110)"},
};

void PrintTo(const StepCase& step, std::ostream* out) { *out << step.name; }

class PictureStepTest : public testing::TestWithParam<StepCase> {
protected:
    std::string Folder;
    std::string WorkingFolder = std::filesystem::current_path();  // the test's own, given back
    void SetUp() override {
        ResetMachine();
        ForgetWrittenFiles();  // each case a run of its own
        Folder = MakeScratchFolder();
        ASSERT_FALSE(Folder.empty()) << "no scratch folder";
        ASSERT_EQ(chdir(Folder.c_str()), 0);  // the names as a user types them
    }
    void TearDown() override {
        ASSERT_EQ(chdir(WorkingFolder.c_str()), 0);
        RemoveScratchFolder(Folder);
    }
};

TEST_P(PictureStepTest, RecordsTheOutcome) {
    const StepCase& c = GetParam();
    if (c.text != nullptr) {
        std::ofstream(c.picture) << c.text;
    } else if (c.picture != nullptr) {
        ASSERT_TRUE(CopySample(Folder, "VGA256.PCX", c.picture));
    }
    if (c.report != nullptr) {
        std::ofstream(c.report) << "an older report\r\n";
        ASSERT_EQ(chmod(c.report, 0444), 0);
    }
    PictureStep step = ReportPicture(c.asked, c.options);
    EXPECT_EQ(step.picture_read, c.picture_read);
    EXPECT_EQ(step.report_written, c.report_written);
    EXPECT_EQ(step.picture_name, c.picture_name);
    EXPECT_EQ(step.report_name, c.report_name);
    EXPECT_EQ(step.failure.empty() ? "" : StepFailureMessage(step), c.message);
    EXPECT_EQ(IoResult(), 0) << "the step leaves no failure pending";
    if (step.report_written && c.text == nullptr) {
        EXPECT_EQ(FileBytes(c.report_name), SampleReport("VGA256", "\r\n"));
    }
    if (c.report != nullptr) {
        EXPECT_EQ(FileBytes(c.report), "an older report\r\n") << "a report not written leaves the old one";
    }
}

INSTANTIATE_TEST_SUITE_P(Report, PictureStepTest, testing::ValuesIn(StepCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The lines are the report's: line 13 names the report, or says that it could not be written.
TEST_F(PictureStepTest, LinesNameTheReport) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    PictureStep step = ReportPicture("VGA256.PCX", {});
    EXPECT_EQ(LineText(step.lines[11]), "Likely graphics mode: 7:VGA Lo 256-color");
    EXPECT_EQ(LineText(step.lines[13]), "Report written to disk file: VGA256.RPT");
    ASSERT_EQ(chmod("VGA256.RPT", 0444), 0);
    step = ReportPicture("VGA256.PCX", {});
    EXPECT_EQ(LineText(step.lines[13]), "Report could not be written: VGA256.RPT");
}
