/*
 * Keeps one table that gives each finding code its stable name and its level, and answers
 * questions about findings from it. MakeFinding stamps a finding as it is made; VerdictOf and
 * CodesOfLevel later take the finished list and look each code up again through RuleOf, so a level
 * changed in the table changes them all together. Nothing here holds state that changes, so calls
 * may come in any order.
 */
#include "picture/pcx_rules.h"
#include <algorithm>
#include <iterator>

using enum FindingCode;
using enum FindingLevel;

// A constexpr array would be private to this file by default; the header's extern declaration,
// seen first, lets other files link to it.
constexpr FindingRule FindingRules[] = {
    {EmptyFile, "empty-file", Refusal},
    {NotPcx, "not-pcx", Refusal},
    {HeaderCut, "header-cut", Refusal},
    {UnknownEncoding, "unknown-encoding", Refusal},
    {UnknownLayout, "unknown-layout", Refusal},
    {NoWidth, "no-width", Refusal},
    {NoHeight, "no-height", Refusal},
    {BytesPerLineShort, "bytes-per-line-short", Refusal},
    {DataCannotHold, "data-cannot-hold", Refusal},
    {NoPages, "no-pages", Refusal},
    {Truncated, "truncated", Damage},
    {RunPastRaster, "run-past-raster", Damage},
    {PaletteCut, "palette-cut", Damage},
    {PaletteMissing, "palette-missing", Damage},
    {PagePastEnd, "page-past-end", Damage},
    {PageInHeader, "page-in-header", Damage},
    {PageInList, "page-in-list", Damage},
    {PageListCut, "page-list-cut", Damage},
    {RowBeyondWindow, "row-beyond-window", Damage},
    {UnknownVersion, "unknown-version", Break},
    {Uncompressed, "uncompressed", Break},
    {UnlistedLayout, "unlisted-layout", Break},
    {OddBytesPerLine, "odd-bytes-per-line", Break},
    {BytesPerLinePadding, "bytes-per-line-padding", Break},
    {ReservedByteSet, "reserved-byte-set", Break},
    {FillerSet, "header-filler-set", Break},
    {RunCrossesLine, "run-crosses-line", Break},
    {GreysWithoutPalette, "greys-without-palette", Break},
    {PaletteMisplaced, "palette-misplaced", Break},
    {DataAfterRaster, "data-after-raster", Break},
    {DataAfterPalette, "data-after-palette", Break},
    {PageListUnended, "page-list-unended", Break},
    {RunCrossesPlane, "run-crosses-plane", Note},
    {HeaderPaletteUnused, "header-palette-unused", Note},
    {NoPaletteToWrite, "no-palette-to-write", Note},
    {TransparentUnfit, "transparent-index-unfit", Note},
    {PaletteKindMisfit, "palette-kind-misfit", Unjudged},
};
// The header declares the array without a bound, so other files cannot take its size themselves.
const size_t FindingRuleCount = std::size(FindingRules);

// The table is in the order of the codes, so that a code finds its rule at once.
static constexpr bool InCodeOrder(const FindingRule* rules, size_t count) {
    for (size_t at = 0; at < count; at++)
        if (size_t(rules[at].code) != at) return false;
    return true;
}
// A row swapped, or left out ahead of others, stops the build here instead of giving codes their
// neighbours' rules.
static_assert(InCodeOrder(FindingRules, std::size(FindingRules)));

// The code is the index, with no range check: it must be one that has a row.
const FindingRule& RuleOf(FindingCode code) { return FindingRules[size_t(code)]; }

PcxFinding MakeFinding(FindingCode code, std::string text) {
    // Only the level Damage sets the flag: a Refusal, though worse, leaves it false.
    return {code, std::move(text), RuleOf(code).level == Damage};
}

PcxVerdict VerdictOf(const std::vector<PcxFinding>& findings) {
    FindingLevel worst = Note;
    // Levels compare by their order in the enum, so Break with Damage gives Damage, and Unjudged
    // outranks even Refusal. An empty list stays at Note and is valid.
    for (const PcxFinding& finding : findings) worst = std::max(worst, RuleOf(finding.code).level);
    switch (worst) {
    case Note: return PcxVerdict::Valid;
    case Break: return PcxVerdict::WellFormed;
    case Damage: return PcxVerdict::Damaged;
    case Refusal: return PcxVerdict::NotAPicture;
    case Unjudged: return PcxVerdict::Unjudged;
    }
    return PcxVerdict::Unjudged;
}

std::string_view VerdictText(PcxVerdict verdict) {
    switch (verdict) {
    case PcxVerdict::Valid: return "valid";
    case PcxVerdict::WellFormed: return "well-formed";
    case PcxVerdict::Damaged: return "damaged";
    case PcxVerdict::NotAPicture: return "not a picture";
    case PcxVerdict::Unjudged: return "";
    }
    return "";
}

std::string CodesOfLevel(const std::vector<PcxFinding>& findings, FindingLevel level) {
    std::string codes;
    for (const PcxFinding& finding : findings) {
        // Codes keep the order of the findings, and one found twice is listed twice; with none of
        // the level the result is empty.
        if (RuleOf(finding.code).level != level) continue;
        if (!codes.empty()) codes += ", ";
        codes += RuleOf(finding.code).name;
    }
    return codes;
}

// One identifier for each version the format has: 0 the first paint program's, 2 with the
// header's palette, 3 without it, 4 the Windows one's, 5 with 256 colours and 24 bits.
std::string_view PcxPuid(unsigned version) {
    switch (version) {
    case 0: return "fmt/86";
    case 2: return "fmt/87";
    case 3: return "fmt/88";
    case 4: return "fmt/89";
    case 5: return "fmt/90";
    }
    return "";
}
