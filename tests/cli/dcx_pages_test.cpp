// A DCX file on the command line, as a script meets it: each page a picture of its own in every
// output, a page the list puts where none can be told and the others still done, one report file
// of every page, a PNG for each page; and -r taking DCX files and PCX clippings in any case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/pcx_generator.h"
#include "support/command_line_run.h"
#include "support/programs.h"
#include "support/scratch.h"

namespace {

class DcxRun : public CommandLineRun {
protected:
    bool Put(const std::string& name, const std::vector<uint8_t>& bytes) { return PutFileBytes(Folder + "/" + name, bytes); }
};

// Three pages of three layouts, the second's offset past the file's end.
const std::vector<uint8_t> PageA = MakePcx(MakeSource(21, 5, 1, 1), {});
const std::vector<uint8_t> PageC = MakePcx(MakeSource(13, 4, 8, 1), {.after_raster = VgaPalette()});

std::vector<uint8_t> ThreePagesOneBad() {
    std::vector<uint8_t> file = MakeDcx({PageA, MakePcx(MakeSource(30, 6, 8, 3), {}), PageC});
    PutLong(file, DcxOffsetAt(1), 900000);
    return file;
}

TEST_F(DcxRun, EachPageIsAPictureOfItsOwn) {
    ASSERT_TRUE(Put("FAX.DCX", ThreePagesOneBad()));
    Outcome plain = Run({"-n", "fax.dcx"});  // a name whatever its case, as a picture's
    EXPECT_EQ(plain.exit_code, 1);
    EXPECT_EQ(plain.err, "hdrvue: FAX.DCX page 2 of 3: the page begins at byte 900000, past the file's end\n");
    EXPECT_TRUE(plain.out.starts_with("==> FAX.DCX page 1 of 3 <==\n\"manufacturer\": 10\n")) << plain.out;
    EXPECT_NE(plain.out.find("\nLikely graphics mode: 1:CGA Hi 2-color\n\n==> FAX.DCX page 3 of 3 <==\n"), std::string::npos)
        << plain.out;
    EXPECT_TRUE(plain.out.ends_with("\nLikely graphics mode: 7:VGA Lo 256-color\n")) << plain.out;
    // the report holds what standard output shows, each line ended as a report's lines are
    Outcome written = Run({"-c", "-p", "FAX.DCX"});
    EXPECT_EQ(written.exit_code, 1);
    EXPECT_EQ(written.err, plain.err);
    EXPECT_EQ(FileBytes(Folder + "/FAX.RPT"), WithCrLf(plain.out));
    EXPECT_NE(written.out.find("Picture: 21x5, 2 colours, pixels 1:1, well-formed: data-after-raster\n"), std::string::npos)
        << "page 2's bytes follow page 1's raster, as nothing the list names begins there: " << written.out;
    EXPECT_EQ(FolderListing(Folder), (std::vector<std::string> {"FAX-1.PNG", "FAX-3.PNG", "FAX.DCX", "FAX.RPT"}));
    for (auto [png, width] : {std::pair {"FAX-1.PNG", 21u}, {"FAX-3.PNG", 13u}}) {
        std::string failure;
        PillowPng back = ReadWithPillow(Folder + "/" + png, failure);
        EXPECT_EQ(failure, "") << png;
        EXPECT_EQ(back.width, width) << png;
    }
}

// JSON and CSV: an object and a row for each page, the file's name with its page and pages, the
// DCX file's identifier and media type, and the bad page's finding as its verdict's reason.
TEST_F(DcxRun, JsonAndCsvHaveARowForEachPage) {
    ASSERT_TRUE(Put("FAX.DCX", ThreePagesOneBad()));
    const char rows[] = R"jq('.[] | [.picture, .page, .pages, .puid, .mime, .verdict, ([.findings[].code] | join(" ")), .error] | @tsv')jq";
    const std::string expected =
        "FAX.DCX\t1\t3\tx-fmt/348\timage/x-dcx\twell-formed\tdata-after-raster\t\n"
        "FAX.DCX\t2\t3\t\t\tdamaged\tpage-past-end\tthe page begins at byte 900000, past the file's end\n"
        "FAX.DCX\t3\t3\tx-fmt/348\timage/x-dcx\tvalid\t\t\n";
    Outcome json = Run({"-n", "-c", "-j", "FAX.DCX"});
    EXPECT_EQ(json.exit_code, 1);
    EXPECT_EQ(ShellOutput(Folder, std::string("jq -r ") + rows + " '" + Folder + ".out'"), expected);
    Outcome csv = Run({"-n", "-c", "--csv", "FAX.DCX"});
    EXPECT_EQ(csv.exit_code, 1);
    EXPECT_EQ(ShellOutput(Folder, "csvcut -c picture,page,pages,puid,mime,verdict,findings,error '" + Folder +
                                      ".out' | csvformat -T | tail -n +2"),
              expected);
}

// A DCX file whose list names no page is no picture; one none of whose pages can be read gets no
// report; both are told.
TEST_F(DcxRun, DcxWithoutAPageToReadIsAFailure) {
    std::vector<uint8_t> none = MakeDcx({PageA});
    PutLong(none, DcxOffsetAt(0), 0);
    ASSERT_TRUE(Put("NONE.DCX", none));
    std::vector<uint8_t> lost = MakeDcx({PageA});
    PutLong(lost, DcxOffsetAt(0), 4);  // within its own list
    ASSERT_TRUE(Put("LOST.DCX", lost));
    Outcome outcome = Run({"-c", "NONE.DCX", "LOST.DCX"});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "hdrvue: NONE.DCX: a DCX file with no pages\n"
                           "hdrvue: LOST.DCX page 1 of 1: the page begins at byte 4, within the page list\n");
    EXPECT_EQ(FolderListing(Folder), (std::vector<std::string> {"LOST.DCX", "NONE.DCX"}));
}

// -r takes DCX files and PCX clippings whatever the case of their names, as PCX pictures.
TEST_F(DcxRun, RecursiveTakesDcxFilesAndClippings) {
    ASSERT_TRUE(Put("a.Dcx", MakeDcx({PageA, PageC})));
    ASSERT_TRUE(Put("b.PCC", PageA));
    ASSERT_TRUE(Put("c.pcx", PageC));
    ASSERT_TRUE(Put("d.dat", PageA));
    Outcome outcome = Run({"-r", "-n", "."});
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    std::string headings;
    for (size_t at = outcome.out.find("==> "); at != std::string::npos; at = outcome.out.find("==> ", at + 1))
        headings += outcome.out.substr(at, outcome.out.find('\n', at) - at + 1);
    EXPECT_EQ(headings, "==> ./a.Dcx page 1 of 2 <==\n==> ./a.Dcx page 2 of 2 <==\n==> ./b.PCC <==\n==> ./c.pcx <==\n");
}

}  // namespace
