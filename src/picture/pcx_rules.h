// The rules a PCX file is judged by: each thing the decoder can find in a file has a stable code
// and a level, and the worst level among a picture's findings is its verdict. Also what a file
// is called by the format registry archivists file it under (its PUID) and by the media types.
// Knows no PC and no host: the decoder notes the findings, the outputs show them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a finding makes of the picture it is found in.
enum class FindingLevel : uint8_t {
    Note,      // worth knowing, breaking no rule: the picture stays valid
    Break,     // a rule of the format broken, which readers tolerate: well-formed at best
    Damage,    // the file is cut, runs past its raster, or lost what it should hold: damaged
    Refusal,   // no picture can be decoded from the file: not a picture
    Unjudged,  // not decoded as the run asked (colours that do not fit it): no verdict
};

// Every finding there is, by its code. The order is the table's in pcx_rules.cpp and the
// guide's.
enum class FindingCode : uint8_t {
    // not a picture
    EmptyFile,           // "not a PCX picture (empty file)"
    NotPcx,              // "not a PCX picture (first byte 104)"
    HeaderCut,           // "not a PCX picture (shorter than its 128-byte header)"
    UnknownEncoding,     // "unknown encoding 2": neither 0 nor 1
    UnknownLayout,       // "2 bits x 2 planes": no layout the decoder knows
    NoWidth,             // "width below 1": the corners are crossed
    NoHeight,            // "height below 1"
    BytesPerLineShort,   // "BytesPerLine 3 too small for width 50"
    DataCannotHold,      // "the data cannot hold 65535x65535 pixels"
    NoPages,             // "a DCX file with no pages"
    // damaged
    Truncated,           // "data ends at row 57 of 200"
    RunPastRaster,       // "a run goes past the last line"
    PaletteCut,          // "the 256-colour palette is cut short": its marker, too few bytes after it
    PaletteMissing,      // "the 256-colour palette is missing": a picture of the 256-colour screen by
                         // the version that keeps the palette
    PagePastEnd,         // "the page begins at byte 9000, past the file's end"
    PageInHeader,        // "the page begins at byte 1200, within the header of page 2"
    PageInList,          // "the page begins at byte 8, within the page list"
    PageListCut,         // "the file ends within the page list"
    RowBeyondWindow,     // "row 3 too long to decode through a window": a thumbnail's read, whose
                         // window a row's empty runs fill
    // well-formed
    UnknownVersion,      // "version 1 is none of the format's (0, 2, 3, 4, 5)"
    Uncompressed,        // "encoding 0: the raster is not run-length encoded"
    UnlistedLayout,      // "4 bits x 1 plane is not a layout the format lists"
    OddBytesPerLine,     // "BytesPerLine 5 is odd"
    BytesPerLinePadding, // "BytesPerLine 8 where 6 hold the width"
    ReservedByteSet,     // "reserved byte 64 is 7"
    FillerSet,           // "filler byte 76 is 224": the header's last bytes, 74 to 127
    RunCrossesLine,      // "runs cross lines"
    GreysWithoutPalette, // "no 256-colour palette": shown in grey levels
    PaletteMisplaced,    // "a 256-colour palette after a picture of 16 colours"
    DataAfterRaster,     // "data follows the raster"
    DataAfterPalette,    // "data follows the 256-colour palette"
    PageListUnended,     // "the page list does not end in 0 after 1023 pages"
    // valid still; the last two say what a run could not do with the picture
    RunCrossesPlane,     // "runs cross planes": the format itself runs a line's planes on
    HeaderPaletteUnused, // "the header's 16 colours are not used"
    NoPaletteToWrite,    // "an RGB picture has no palette to write" (--palette-out)
    TransparentUnfit,    // "index 20 is beyond the picture's 16 colours: none made transparent" (--transparent)
    // unjudged
    PaletteKindMisfit,   // "cga1 is for 2-bit pictures, not 8 bits x 1 plane" (--palette)
};

struct FindingRule {
    FindingCode code;
    std::string_view name;  // the stable code the outputs give: "run-crosses-line"
    FindingLevel level;
};
extern const FindingRule FindingRules[];  // every code, in the order above
extern const size_t FindingRuleCount;
const FindingRule& RuleOf(FindingCode code);

// Something found in a file, in plain words ("runs cross lines"), under its code.
struct PcxFinding {
    FindingCode code;
    std::string text;
    bool damage;  // its level is Damage: pixels or colours are missing, or the data runs on past them
    bool operator==(const PcxFinding&) const = default;
};
PcxFinding MakeFinding(FindingCode code, std::string text);

enum class PcxVerdict : uint8_t { Valid, WellFormed, Damaged, NotAPicture, Unjudged };
// The worst level among the findings: none worse than a note is valid.
PcxVerdict VerdictOf(const std::vector<PcxFinding>& findings);
// "valid", "well-formed", "damaged", "not a picture"; "" for Unjudged.
std::string_view VerdictText(PcxVerdict verdict);
// The codes of the findings of a level, set apart by ", ": "run-crosses-line, uncompressed".
std::string CodesOfLevel(const std::vector<PcxFinding>& findings, FindingLevel level);

// The format registry's identifier of a file with a PCX header of this version ("fmt/90" for 5),
// "" for a version it has none for; and of a DCX file.
std::string_view PcxPuid(unsigned version);
constexpr std::string_view DcxPuid = "x-fmt/348";
constexpr std::string_view PcxMediaType = "image/vnd.zbrush.pcx";
constexpr std::string_view DcxMediaType = "image/x-dcx";
