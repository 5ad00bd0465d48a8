// The rules a file is judged by: a table of the generator's files, each keeping every rule but the
// one its row breaks, decoded whole, with the codes the decoder finds and the verdict they give.
// And the guide lists every code there is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/pcx_generator.h"
#include "picture/pcx_picture.h"
#include "support/scratch.h"

namespace {

constexpr size_t EncodingAt = 2, BitsAt = 3, XMaxAt = 8, ReservedAt = 64, PlanesAt = 65;

std::vector<uint8_t> WithByte(std::vector<uint8_t> file, size_t at, uint8_t value) {
    file[at] = value;
    return file;
}

std::vector<uint8_t> WithWord(std::vector<uint8_t> file, size_t at, uint16_t value) {
    PutWord(file, at, value);
    return file;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> file, size_t bytes) {
    file.resize(file.size() - bytes);
    return file;
}

std::vector<uint8_t> FirstBytes(std::vector<uint8_t> file, size_t bytes) {
    file.resize(bytes);
    return file;
}

std::vector<uint8_t> Joined(std::vector<uint8_t> first, const std::vector<uint8_t>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// A picture of each layout as the format's description has it: the fewest even BytesPerLine,
// runs within each plane of each line, its palette where its layout puts it, nothing after it.
std::vector<uint8_t> Plain(unsigned bits, unsigned planes, PcxOptions options = {}) {
    if (bits == 8 && planes == 1 && options.after_raster.empty()) options.after_raster = VgaPalette();
    return MakePcx(MakeSource(21, 5, bits, planes), options);
}

PcxOptions Version(uint8_t version) { return {.version = version}; }

struct RuleCase {
    const char* name;
    std::vector<uint8_t> file;
    std::vector<std::string> codes;  // of the findings, in the order found
    PcxVerdict verdict;
};
void PrintTo(const RuleCase& rule, std::ostream* out) { *out << rule.name; }

using enum PcxVerdict;
const RuleCase RuleCases[] = {
    // every layout the description lists, and each version, keeps every rule
    {"OneBit", Plain(1, 1), {}, Valid},
    {"TwoBits", Plain(2, 1), {}, Valid},
    {"EightColourPlanes", Plain(1, 3), {}, Valid},
    {"SixteenColourPlanes", Plain(1, 4), {}, Valid},
    {"TwoFiftySixColours", Plain(8, 1), {}, Valid},
    {"Rgb", Plain(8, 3), {}, Valid},
    {"VersionZero", Plain(1, 4, Version(0)), {}, Valid},
    {"VersionTwo", Plain(1, 4, Version(2)), {}, Valid},
    {"VersionThree", Plain(1, 4, Version(3)), {}, Valid},  // which keeps no palette: the PC's colours
    {"VersionFourAt300Dpi", Plain(1, 4, {.version = 4, .h_res = 300, .v_res = 300}), {}, Valid},
    // the palette's kind and the screen's size (bytes 68 to 73) are no reserved bytes
    {"ScreenSizeSet", WithByte(WithByte(Plain(8, 1), 68, 1), 70, 0x40), {}, Valid},
    // notes, which break no rule: a line's runs going on from plane to plane, as the format runs
    // them; header triples that a 256-colour picture has no use for
    {"RunsCrossPlanes", MakePcx(SolidSource(16, 1, 1, 4, 15), {.runs = RunStyle::OneStream}), {"run-crosses-plane"}, Valid},
    {"TriplesBesideTheVgaPalette", Plain(8, 1, WithTriples()), {"header-palette-unused"}, Valid},
    {"TriplesOfAnRgbPicture", Plain(8, 3, WithTriples()), {"header-palette-unused"}, Valid},
    // rules broken that readers tolerate
    {"VersionOne", Plain(1, 4, Version(1)), {"unknown-version"}, WellFormed},
    {"Uncompressed", Plain(8, 3, {.encoding = 0}), {"uncompressed"}, WellFormed},
    {"TwoBitPlanes", Plain(1, 2), {"unlisted-layout"}, WellFormed},
    {"FourBitsPacked", Plain(4, 1), {"unlisted-layout"}, WellFormed},
    {"Rgba", Plain(8, 4), {"unlisted-layout"}, WellFormed},
    {"OddBytesPerLine", MakePcx(MakeSource(21, 5, 8, 3, 21), {}), {"odd-bytes-per-line"}, WellFormed},
    {"PaddedLines", MakePcx(MakeSource(21, 5, 8, 3, 24), {}), {"bytes-per-line-padding"}, WellFormed},
    {"OddAndPadded", MakePcx(MakeSource(21, 5, 8, 3, 25), {}), {"odd-bytes-per-line", "bytes-per-line-padding"}, WellFormed},
    {"ReservedByte", WithByte(Plain(1, 4), ReservedAt, 7), {"reserved-byte-set"}, WellFormed},
    {"FillerByte", WithByte(Plain(1, 4), 127, 0x41), {"header-filler-set"}, WellFormed},
    {"RunsCrossLines", MakePcx(SolidSource(40, 9, 8, 1, 7), {.runs = RunStyle::OneStream, .after_raster = VgaPalette()}),
     {"run-crosses-line"}, WellFormed},
    {"NoVgaPalette", MakePcx(MakeSource(21, 5, 8, 1), {}), {"greys-without-palette"}, WellFormed},
    {"VgaPaletteAfterSixteenColours", Plain(1, 4, {.after_raster = VgaPalette()}), {"palette-misplaced"}, WellFormed},
    {"VgaPaletteAfterRgb", Plain(8, 3, {.after_raster = VgaPalette()}), {"palette-misplaced"}, WellFormed},
    {"JunkAfterTheRaster", Plain(1, 4, {.after_raster = Junk(10)}), {"data-after-raster"}, WellFormed},
    {"JunkBeforeTheVgaPalette", Plain(8, 1, {.after_raster = Joined(Junk(10), VgaPalette())}), {"data-after-raster"}, WellFormed},
    {"JunkAfterTheVgaPalette", Plain(8, 1, {.after_raster = Joined(VgaPalette(), Junk(10))}), {"data-after-palette"}, WellFormed},
    // damage
    {"Cut", Cut(Plain(1, 4), 10), {"truncated"}, Damaged},
    {"RunPastTheRaster", Plain(8, 3, {.overlong_last_run = true}), {"run-past-raster"}, Damaged},
    {"VgaPaletteCut", Cut(Plain(8, 1), 100), {"palette-cut"}, Damaged},
    // made on the 256-colour screen by the version that keeps the palette, and without it
    {"VgaPaletteLost", MakePcx(MakeSource(21, 5, 8, 1), {.h_res = 320, .v_res = 200}), {"palette-missing"}, Damaged},
    // nothing to decode
    {"Empty", {}, {"empty-file"}, NotAPicture},
    {"Text", {'h', 'i', '\n'}, {"not-pcx"}, NotAPicture},
    {"HeaderCut", FirstBytes(Plain(1, 1), 100), {"header-cut"}, NotAPicture},
    {"EncodingTwo", WithByte(Plain(1, 1), EncodingAt, 2), {"unknown-encoding"}, NotAPicture},
    {"TwoBitsTwoPlanes", WithByte(WithByte(Plain(1, 1), BitsAt, 2), PlanesAt, 2), {"unknown-layout"}, NotAPicture},
    {"CrossedCorners", WithWord(MakePcx(MakeSource(21, 5, 1, 1), {.x_min = 30}), XMaxAt, 10), {"no-width"}, NotAPicture},
    {"ShortLines", WithByte(Plain(8, 3), 66, 4), {"bytes-per-line-short"}, NotAPicture},
    {"HugeClaim", HugeClaim(), {"data-cannot-hold"}, NotAPicture},
};

class RuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(RuleTest, FindsTheCodesAndGivesTheVerdict) {
    const RuleCase& rule = GetParam();
    PcxPicture picture;
    std::string refused = OpenPcxPicture(rule.file.data(), rule.file.size(), picture);
    while (refused.empty() && SkipPcxRow(picture)) {}
    std::vector<std::string> codes;
    for (const PcxFinding& finding : picture.findings) codes.emplace_back(RuleOf(finding.code).name);
    EXPECT_EQ(codes, rule.codes);
    EXPECT_EQ(VerdictText(VerdictOf(picture.findings)), VerdictText(rule.verdict));
    EXPECT_EQ(refused.empty(), rule.verdict != NotAPicture) << refused;
}

INSTANTIATE_TEST_SUITE_P(Picture, RuleTest, testing::ValuesIn(RuleCases),
                         [](const testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

// Colours asked that do not fit the picture leave it unjudged: the file was never decoded.
TEST(Rules, PictureNotDecodedInTheColoursAskedHasNoVerdict) {
    std::vector<uint8_t> file = Plain(8, 1);
    PcxPicture picture;
    PaletteOverride cga {};
    ASSERT_EQ(ParsePaletteOverride("cga1", cga), "");
    EXPECT_NE(OpenPcxPicture(file.data(), file.size(), picture, cga), "");
    ASSERT_EQ(picture.findings.size(), 1u);
    EXPECT_EQ(RuleOf(picture.findings[0].code).name, "palette-kind-misfit");
    EXPECT_EQ(VerdictText(VerdictOf(picture.findings)), "");
}

// The user's guide lists every code, each in its table's row, so that no finding goes
// unexplained; the guide is read from the sources, which the package installs as it is.
TEST(Rules, GuideListsEveryCode) {
    std::string guide = FileBytes(std::string(HDRVUE_SAMPLES) + "/../doc/guide.md");
    ASSERT_FALSE(guide.empty());
    for (size_t at = 0; at < FindingRuleCount; at++) {
        std::string row = "| `" + std::string(FindingRules[at].name) + "` |";
        EXPECT_NE(guide.find(row), std::string::npos) << FindingRules[at].name << " has no row in doc/guide.md";
    }
}

}  // namespace
