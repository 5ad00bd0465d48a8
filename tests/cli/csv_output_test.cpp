// The command line's CSV: fields quoted only where RFC 4180 must, and the whole table as CSV
// readers that no one here wrote read it (Python's csv module and csvkit's reader), field by field
// the same as the JSON of the same run.
#include "cli/csv_output.h"
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include "support/command_line_run.h"
#include "support/sample_reports.h"

namespace {

struct CsvCase {
    const char* name;
    std::string text;
    std::string field;
};
const CsvCase CsvCases[] = {
    {"Plain", "VGA256.PCX", "VGA256.PCX"},
    {"Spaces", "0 0 170", "0 0 170"},  // the palette's numbers need no quotes
    {"Comma", "a,b", "\"a,b\""},
    {"Quote", "say \"hi\"", "\"say \"\"hi\"\"\""},
    {"LineFeed", "a\nb", "\"a\nb\""},
    {"CarriageReturn", "a\rb", "\"a\rb\""},
    {"Empty", "", ""},
};
void PrintTo(const CsvCase& c, std::ostream* out) { *out << c.name; }

class CsvFieldTest : public testing::TestWithParam<CsvCase> {};

TEST_P(CsvFieldTest, QuotesOnlyWhereItMust) { EXPECT_EQ(CsvField(GetParam().text), GetParam().field); }

INSTANTIATE_TEST_SUITE_P(Csv, CsvFieldTest, testing::ValuesIn(CsvCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A name a spreadsheet would compute gets an apostrophe that keeps it text; other names are fields.
TEST(Csv, NamesThatLookLikeFormulasAreGuarded) {
    const std::pair<const char*, const char*> names[] = {
        {"=1+2.PCX", "'=1+2.PCX"}, {"+1.PCX", "'+1.PCX"},   {"-1.PCX", "'-1.PCX"},     {"@SUM(A1).PCX", "'@SUM(A1).PCX"},
        {"\tx.PCX", "'\tx.PCX"},   {"=a,b.PCX", "\"'=a,b.PCX\""}, {"a=b.PCX", "a=b.PCX"}, {"-", "'-"},
    };
    for (auto [name, field] : names) EXPECT_EQ(CsvName(name), field) << name;
}

// The header row's columns, with the check's where pictures are checked; a failed picture's row:
// its name, what failed in the last column, the rest empty.
TEST(Csv, FailedPictureHasItsNameAndErrorOnly) {
    const std::string fields = "picture,page,pages,report,manufacturer,version,encode_mode,bits_per_pixel,x_min,y_min,x_max,y_max,"
                               "h_res,v_res,pmode,planes,bytes_per_line,palette,guess,guess_text,puid,mime,";
    EXPECT_EQ(CsvHeaderRow(true), fields + "width,height,layout,palette_kind,colours,pixel_shape,pixel_shape_basis,"
                                           "verdict,findings,intact,png,png_error,transparent,palette_file,palette_file_error,error\r\n");
    EXPECT_EQ(CsvHeaderRow(false), fields + "error\r\n");
    std::string row = CsvRow(FieldsOfPicture({.shown_name = "NONE.PCX", .failure = "cannot open: No such file or directory"}));
    EXPECT_EQ(row, "NONE.PCX" + std::string(21, ',') + ",cannot open: No such file or directory\r\n");
}

// Reads the CSV and the JSON of the same pictures and prints "same" when every reader gives every
// field as the JSON has it (a number as its digits, null as empty, the palette's triples as one
// field of 48 numbers), else the first difference.
const char Compare[] = R"py(
import csv, json, subprocess, sys
table, objects = sys.argv[1], json.load(open(sys.argv[2]))
def text(value):
    if value is None: return ""
    if isinstance(value, list): return " ".join(str(n) for triple in value for n in triple)
    return str(value)
with open(table, newline="") as f: rows = list(csv.reader(f))
kit = json.loads(subprocess.run(["csvjson", "-I", table], capture_output=True, check=True).stdout)
names = rows[0]
for i, object in enumerate(objects):
    want = [text(object.get(name)) for name in names]
    if rows[i + 1] != want: sys.exit(f"csv row {i + 1}: {rows[i + 1]} is not {want}")
    got = [text(kit[i][name]) for name in names]
    if got != want: sys.exit(f"csvkit row {i + 1}: {got} is not {want}")
if len(rows) != len(objects) + 1 or len(kit) != len(objects): sys.exit("not one row for each picture")
print("same")
)py";

class CsvRun : public SessionTest {};

TEST_F(CsvRun, ReadersFindTheJsonsFields) {
    std::string names;
    for (const std::string& sample : SampleNames()) ASSERT_TRUE(CopySample(Folder, sample + ".PCX"));
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX", "a,\"b.PCX"));  // a name of a comma and a quote
    ASSERT_TRUE(CopySample(Folder, "CGA2.PCX", "vga256.pcx"));
    ASSERT_TRUE(std::ofstream(Folder + "/VGA256.RPT") << "old\r\n");
    ASSERT_TRUE(std::ofstream(Folder + "/CGA2.RPT") << "old\r\n");
    ASSERT_EQ(chmod((Folder + "/CGA2.RPT").c_str(), 0444), 0);  // a report not written: its fields and its error
    std::vector<std::string> arguments = SampleNames();
    arguments.insert(arguments.end(), {"a,\"b", "NOSUCH"});
    std::vector<std::string> csv_arguments = arguments, json_arguments = arguments;
    csv_arguments.insert(csv_arguments.begin(), "--csv");
    json_arguments.insert(json_arguments.begin(), "--json");
    std::string csv = Folder + ".csv", json = Folder + ".json";
    int csv_status = RunWithoutTerminal(Folder, csv_arguments, "", csv, Folder + ".err");
    EXPECT_TRUE(WIFEXITED(csv_status) && WEXITSTATUS(csv_status) == 1) << csv_status;
    std::string csv_errors = FileBytes(Folder + ".err");
    int json_status = RunWithoutTerminal(Folder, json_arguments, "", json, Folder + ".err");
    EXPECT_TRUE(WIFEXITED(json_status) && WEXITSTATUS(json_status) == 1) << json_status;
    EXPECT_EQ(csv_errors, FileBytes(Folder + ".err")) << "the same lines on standard error";
    std::string bytes = FileBytes(csv);
    EXPECT_NE(bytes.find("\r\n\"a,\"\"b.PCX\",,,\"a,\"\"b.RPT\",10,"), std::string::npos) << bytes;
    std::string said = ShellOutput(Folder, "/usr/bin/python3 -c '" + std::string(Compare) + "' '" + csv + "' '" + json + "' 2>&1");
    EXPECT_EQ(said, "same\n");
    std::remove(csv.c_str());
    std::remove(json.c_str());
    std::remove((Folder + ".err").c_str());
}

// Names as CSV readers take them: a terminal control escaped as messages escape it, a name a
// spreadsheet would take for a formula kept text, and two names that differ only as a backslash
// and the byte it would stand for kept apart.
TEST_F(CsvRun, NamesAreEscapedGuardedAndKeptApart) {
    const std::string walked[] = {"\x1b[31mred.pcx", "bad\\xff.pcx", "bad\xff.pcx", "c1\xc2\x9b.pcx"};
    ASSERT_TRUE(std::filesystem::create_directory(Folder + "/walk"));
    for (const std::string& name : walked) ASSERT_TRUE(CopySample(Folder + "/walk", "VGA256.PCX", name));
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX", "=cmd.pcx"));
    std::string csv = Folder + ".csv";
    RunWithoutTerminal(Folder, {"-r", "-n", "--csv", "walk", "=cmd.pcx"}, "", csv, Folder + ".err");
    std::string bytes = FileBytes(csv);
    EXPECT_EQ(bytes.find('\x1b'), std::string::npos) << "a raw control";
    EXPECT_EQ(bytes.find("\xc2\x9b"), std::string::npos) << "a raw C1 control";
    std::string said = ShellOutput(Folder, "/usr/bin/python3 -c 'import csv, sys\nfor row in list(csv.reader("
                                           "open(sys.argv[1], newline=\"\")))[1:]: print(row[0])' '" + csv + "'");
    EXPECT_EQ(said, "walk/\\x1b[31mred.pcx\n"  // the walk's pictures in the byte order of their names
                    "walk/bad\\\\xff.pcx\n"
                    "walk/bad\\xff.pcx\n"
                    "walk/c1\\xc2\\x9b.pcx\n"
                    "'=cmd.pcx\n") << bytes;
    std::remove(csv.c_str());
    std::remove((Folder + ".err").c_str());
}

}  // namespace
