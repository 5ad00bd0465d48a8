#include "cli/json_output.h"
#include <string>
#include <gtest/gtest.h>

// Text and the JSON string it becomes: what JSON or a terminal would act on is escaped, the rest
// is kept byte for byte.
struct JsonCase {
    const char* name;
    std::string text;
    std::string json;
};

const JsonCase JsonCases[] = {
    {"Plain", "VGA256.PCX", "\"VGA256.PCX\""},
    {"QuoteAndBackslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
    {"Controls", std::string("\x01\x1b\n\0", 4), "\"\\u0001\\u001b\\u000a\\u0000\""},
    {"Delete", "A\x7f", "\"A\\u007f\""},
    {"Utf8Kept", "\xc3\xa9\xc2\xa0", "\"\xc3\xa9\xc2\xa0\""},  // é and U+00A0 as they are
    // C1 controls, which a terminal takes as ESC and a letter (CSI here), and the line and
    // paragraph separators, which end a line for JavaScript: the edges of each range
    {"C1Controls", "\xc2\x80" "a\xc2\x9b" "2J\xc2\x9f", "\"\\u0080a\\u009b2J\\u009f\""},
    {"Separators", "\xe2\x80\xa7\xe2\x80\xa8\xe2\x80\xa9\xe2\x80\xaa",
     "\"\xe2\x80\xa7\\u2028\\u2029\xe2\x80\xaa\""},
};

class JsonStringTest : public testing::TestWithParam<JsonCase> {};

TEST_P(JsonStringTest, EscapesOnlyWhatItMust) { EXPECT_EQ(JsonString(GetParam().text), GetParam().json); }

INSTANTIATE_TEST_SUITE_P(Json, JsonStringTest, testing::ValuesIn(JsonCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture without a header is its name and what failed; with one, its report (null when none
// was written), the fields, and a failure after the header.
TEST(Json, ObjectHoldsWhatTheStepFound) {
    EXPECT_EQ(JsonObject(FieldsOfPicture({.shown_name = "NONE.PCX", .failure = "cannot open: No such file or directory"})),
              "{\"picture\": \"NONE.PCX\", \"error\": \"cannot open: No such file or directory\"}");
    PictureStep step {};
    step.header.manufacturer = PcxManufacturer;
    std::string object = JsonObject(FieldsOfPicture({.shown_name = "PIC.PCX", .step = &step, .failure = "not written: read-only file"}));
    EXPECT_TRUE(object.starts_with("{\"picture\": \"PIC.PCX\", \"report\": null, \"manufacturer\": 10, ")) << object;
    EXPECT_TRUE(object.ends_with("\"guess\": 0, \"guess_text\": \"- Unknown -\", \"puid\": \"fmt/86\", "
                                 "\"mime\": \"image/vnd.zbrush.pcx\", \"error\": \"not written: read-only file\"}"))
        << object;
    EXPECT_NE(JsonObject(FieldsOfPicture({.shown_name = "PIC.PCX", .step = &step, .report_shown = "PIC.RPT"})).find("\"report\": \"PIC.RPT\""), std::string::npos);
}
