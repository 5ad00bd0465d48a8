// What an archivist files of each picture, as a script meets it: a folder of the generator's
// pictures of each layout and version and damaged ones, a DCX file of three pages with one bad
// offset, and a file that is none, checked by the built hdrvue with every digest; the JSON read
// by jq and the CSV by csvkit give the same verdict, codes, format identifier, media type and
// digests, the digests those of sha256sum, sha1sum and md5sum of the same files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/pcx_generator.h"
#include "support/command_line_run.h"
#include "support/scratch.h"

namespace {

class FieldsRun : public CommandLineRun {
protected:
    bool Put(const std::string& name, const std::vector<uint8_t>& bytes) { return PutFileBytes(Folder + "/" + name, bytes); }
    // The hex digest another program gives of a file of the folder.
    std::string DigestOf(const std::string& program, const std::string& name) {
        std::string line = ShellOutput(Folder, program + " < '" + name + "'");
        return line.substr(0, line.find(' '));
    }
};

std::vector<uint8_t> Cut(std::vector<uint8_t> file, size_t bytes) {
    file.resize(file.size() - bytes);
    return file;
}

PcxOptions WithVgaPalette(PcxOptions options = {}) {
    options.after_raster = VgaPalette();
    return options;
}

struct ArchiveCase {
    const char* name;  // of the file in the folder, in the order they are named
    std::vector<uint8_t> file;
    const char* verdict;
    const char* codes;  // the findings' codes, set apart by spaces
    const char* puid;   // "" for null
    const char* mime;
};

const ArchiveCase ArchiveCases[] = {
    {"V0.PCX", MakePcx(MakeSource(21, 5, 1, 4), {.version = 0}), "valid", "", "fmt/86", "image/vnd.zbrush.pcx"},
    {"V2.PCX", MakePcx(MakeSource(21, 5, 1, 1), {.version = 2}), "valid", "", "fmt/87", "image/vnd.zbrush.pcx"},
    {"V3.PCX", MakePcx(MakeSource(21, 5, 2, 1), {.version = 3}), "valid", "", "fmt/88", "image/vnd.zbrush.pcx"},
    {"V4.PCX", MakePcx(MakeSource(21, 5, 1, 3), {.version = 4, .h_res = 300, .v_res = 300}), "valid", "", "fmt/89",
     "image/vnd.zbrush.pcx"},
    {"V5.PCX", MakePcx(MakeSource(21, 5, 8, 1), WithVgaPalette()), "valid", "", "fmt/90", "image/vnd.zbrush.pcx"},
    {"RGB.PCX", MakePcx(MakeSource(21, 5, 8, 3), {}), "valid", "", "fmt/90", "image/vnd.zbrush.pcx"},
    {"RGBA.PCX", MakePcx(MakeSource(21, 5, 8, 4), {.encoding = 0}), "well-formed", "uncompressed unlisted-layout", "fmt/90",
     "image/vnd.zbrush.pcx"},
    {"PACKED.PCX", MakePcx(MakeSource(21, 5, 4, 1), {}), "well-formed", "unlisted-layout", "fmt/90", "image/vnd.zbrush.pcx"},
    // a version the format has not: no identifier, but a PCX file all the same
    {"V1.PCX", MakePcx(MakeSource(21, 5, 1, 4), {.version = 1}), "well-formed", "unknown-version", "", "image/vnd.zbrush.pcx"},
    // 200 KB after the raster: far past what the header can use, which is all the check reads
    {"TAIL.PCX", MakePcx(MakeSource(21, 5, 1, 4), {.after_raster = Junk(200000)}), "well-formed", "data-after-raster",
     "fmt/90", "image/vnd.zbrush.pcx"},
    {"CUT.PCX", Cut(MakePcx(MakeSource(21, 5, 1, 4), {}), 20), "damaged", "truncated", "fmt/90", "image/vnd.zbrush.pcx"},
    {"PALCUT.PCX", Cut(MakePcx(MakeSource(21, 5, 8, 1), WithVgaPalette()), 9), "damaged", "palette-cut", "fmt/90",
     "image/vnd.zbrush.pcx"},
    {"RUN.PCX", MakePcx(MakeSource(21, 5, 8, 3), {.overlong_last_run = true}), "damaged", "run-past-raster", "fmt/90",
     "image/vnd.zbrush.pcx"},
    {"ODD.PCX", MakePcx(MakeSource(8, 4, 2, 2), {}), "not a picture", "unknown-layout", "fmt/90", "image/vnd.zbrush.pcx"},
    // no PCX file at all: no identifier or media type, and its digests all the same
    {"TEXT.PCX", {'h', 'e', 'l', 'l', 'o', '\n'}, "not a picture", "not-pcx", "", ""},
};

// Each picture's row: picture, verdict, codes, puid, mime, sha256, sha1, md5, set apart by tabs.
const char JsonRows[] = R"jq('.[] | [.picture, .verdict, ([.findings[].code] | join(" ")), .puid, .mime, .sha256, .sha1, .md5] | @tsv')jq";

TEST_F(FieldsRun, JsonAndCsvGiveTheVerdictCodesIdentifiersAndDigests) {
    std::vector<std::string> arguments = {"-n", "-c", "--checksum", "sha256,SHA1", "--checksum", "md5"};
    std::string expected;
    for (const ArchiveCase& archive : ArchiveCases) {
        ASSERT_TRUE(Put(archive.name, archive.file));
        arguments.push_back(archive.name);
        expected += std::string(archive.name) + "\t" + archive.verdict + "\t" + archive.codes + "\t" + archive.puid + "\t" +
                    archive.mime + "\t" + DigestOf("sha256sum", archive.name) + "\t" + DigestOf("sha1sum", archive.name) +
                    "\t" + DigestOf("md5sum", archive.name) + "\n";
    }
    // a DCX file of three pages, the second where no page can be: a row for each page, the file's
    // identifier, media type and digests in each
    std::vector<uint8_t> fax = MakeDcx({MakePcx(MakeSource(21, 5, 1, 1), {}), MakePcx(MakeSource(9, 4, 8, 3), {}),
                                        MakePcx(MakeSource(13, 4, 1, 4), {})});
    PutLong(fax, DcxOffsetAt(1), 70000);
    ASSERT_TRUE(Put("FAX.DCX", fax));
    arguments.push_back("FAX.DCX");
    std::string fax_digests = DigestOf("sha256sum", "FAX.DCX") + "\t" + DigestOf("sha1sum", "FAX.DCX") + "\t" +
                              DigestOf("md5sum", "FAX.DCX") + "\n";
    expected += "FAX.DCX\twell-formed\tdata-after-raster\tx-fmt/348\timage/x-dcx\t" + fax_digests;
    expected += "FAX.DCX\tdamaged\tpage-past-end\t\t\t" + fax_digests;
    expected += "FAX.DCX\tvalid\t\tx-fmt/348\timage/x-dcx\t" + fax_digests;
    std::vector<std::string> json = arguments, csv = arguments;
    json.insert(json.begin(), "--json");
    csv.insert(csv.begin(), "--csv");
    Outcome as_json = Run(json);
    EXPECT_EQ(as_json.exit_code, 1);  // for the damaged pictures and those that are none
    EXPECT_EQ(as_json.err, "hdrvue: CUT.PCX: damaged: data ends at row 5 of 5\n"
                           "hdrvue: PALCUT.PCX: damaged: the 256-colour palette is cut short\n"
                           "hdrvue: RUN.PCX: damaged: a run goes past the last line\n"
                           "hdrvue: ODD.PCX: not decoded: 2 bits x 2 planes\n"
                           "hdrvue: TEXT.PCX: not a PCX picture (first byte 104)\n"
                           "hdrvue: FAX.DCX page 2 of 3: the page begins at byte 70000, past the file's end\n");
    EXPECT_EQ(ShellOutput(Folder, std::string("jq -r ") + JsonRows + " '" + Folder + ".out'"), expected);
    Outcome as_csv = Run(csv);
    EXPECT_EQ(as_csv.exit_code, 1);
    EXPECT_EQ(as_csv.err, as_json.err);
    std::string columns = "picture,verdict,findings,puid,mime,sha256,sha1,md5";
    EXPECT_EQ(ShellOutput(Folder, "csvcut -c " + columns + " '" + Folder + ".out' | csvformat -T | tail -n +2"), expected);
}

// The digest is of the whole file however it is read: with the check or without it, from a file
// or from standard input, read on past what the picture uses; a line after the report's.
TEST_F(FieldsRun, DigestIsOfTheWholeFileHoweverItIsRead) {
    ASSERT_TRUE(Put("TAIL.PCX", MakePcx(MakeSource(21, 5, 1, 4), {.after_raster = Junk(200000)})));
    std::string line = "sha256: " + DigestOf("sha256sum", "TAIL.PCX") + "\n";
    const std::string hdrvue = std::string("'") + HDRVUE_PROGRAM + "' -n --checksum sha256";
    for (const std::string& command : {hdrvue + " TAIL", hdrvue + " -c TAIL", "cat TAIL.PCX | " + hdrvue + " -c -"}) {
        std::string out = ShellOutput(Folder, command);
        EXPECT_TRUE(out.ends_with(line)) << command << ":\n" << out;
    }
}

}  // namespace
