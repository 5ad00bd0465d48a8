// A DCX file's pages from its list: a table of the generator's DCX files, their lists whole, cut,
// unended and pointing where no page can be, with where each page is, how long, whether it can be
// read, and the codes of what the list says of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/dcx_file.h"
#include "picture/pcx_generator.h"

namespace {

const std::vector<uint8_t> PageA = MakePcx(MakeSource(21, 5, 1, 1), {});
const std::vector<uint8_t> PageB = MakePcx(MakeSource(30, 6, 8, 3), {});
const std::vector<uint8_t> PageC = MakePcx(MakeSource(13, 4, 1, 4), {});
const std::vector<uint8_t> ThreePages = MakeDcx({PageA, PageB, PageC});
const uint32_t ListEnd = DcxOffsetAt(3) + 4;  // where page 1 begins
const uint32_t AtB = ListEnd + uint32_t(PageA.size()), AtC = AtB + uint32_t(PageB.size());
const uint32_t FileEnd = uint32_t(ThreePages.size());

std::vector<uint8_t> WithOffset(std::vector<uint8_t> file, size_t index, uint32_t offset) {
    PutLong(file, DcxOffsetAt(index), offset);
    return file;
}

std::vector<uint8_t> FirstBytes(std::vector<uint8_t> file, size_t bytes) {
    file.resize(bytes);
    return file;
}

// 1024 offsets and no 0 after them: 1023 pages of a header's length each, and one more.
std::vector<uint8_t> UnendedList() {
    std::vector<uint8_t> file(DcxOffsetAt(1024), 0);
    PutLong(file, 0, DcxMagic);
    for (size_t index = 0; index <= 1023; index++) {
        PutLong(file, DcxOffsetAt(index), uint32_t(file.size()));
        file.insert(file.end(), PageA.begin(), PageA.begin() + 128);
    }
    return file;
}

struct PageWanted {
    uint64_t offset, size;
    bool readable;
    std::vector<std::string> codes;
};

struct DcxCase {
    const char* name;
    std::vector<uint8_t> file;
    std::vector<PageWanted> pages;
};
void PrintTo(const DcxCase& dcx, std::ostream* out) { *out << dcx.name; }

const DcxCase DcxCases[] = {
    {"ThreePages", ThreePages,
     {{ListEnd, PageA.size(), true, {}}, {AtB, PageB.size(), true, {}}, {AtC, PageC.size(), true, {}}}},
    {"NoPages", WithOffset(ThreePages, 0, 0), {}},
    // page 2 past the end: page 1 runs on to page 3
    {"PastTheEnd", WithOffset(ThreePages, 1, FileEnd),
     {{ListEnd, AtC - ListEnd, true, {}}, {FileEnd, 0, false, {"page-past-end"}}, {AtC, PageC.size(), true, {}}}},
    // page 3 within page 2's header; page 2 runs to the end of the file
    {"WithinAnotherHeader", WithOffset(ThreePages, 2, AtB + 100),
     {{ListEnd, PageA.size(), true, {}}, {AtB, FileEnd - AtB, true, {}}, {AtB + 100, 0, false, {"page-in-header"}}}},
    // the same place twice: the first in the list is the page
    {"TwiceOnePlace", WithOffset(ThreePages, 2, ListEnd),
     {{ListEnd, AtB - ListEnd, true, {}}, {AtB, FileEnd - AtB, true, {}}, {ListEnd, 0, false, {"page-in-header"}}}},
    {"WithinTheList", WithOffset(ThreePages, 0, 8),
     {{8, 0, false, {"page-in-list"}}, {AtB, PageB.size(), true, {}}, {AtC, PageC.size(), true, {}}}},
    // listed in another order than the file holds them: each ends where the next in the file begins
    {"OutOfOrder", WithOffset(WithOffset(ThreePages, 0, AtC), 2, ListEnd),
     {{AtC, PageC.size(), true, {}}, {AtB, PageB.size(), true, {}}, {ListEnd, PageA.size(), true, {}}}},
    // the file cut within the list, after the first offset: that page is past the end
    {"ListCut", FirstBytes(ThreePages, DcxOffsetAt(1) + 2), {{ListEnd, 0, false, {"page-past-end", "page-list-cut"}}}},
};

class DcxPagesTest : public testing::TestWithParam<DcxCase> {};

TEST_P(DcxPagesTest, FindsEachPage) {
    const DcxCase& dcx = GetParam();
    ASSERT_TRUE(IsDcx(dcx.file.data(), dcx.file.size()));
    std::vector<DcxPage> pages = ReadDcxPages(dcx.file.data(), dcx.file.size());
    ASSERT_EQ(pages.size(), dcx.pages.size());
    for (size_t index = 0; index < pages.size(); index++) {
        const PageWanted& wanted = dcx.pages[index];
        std::vector<std::string> codes;
        for (const PcxFinding& finding : pages[index].findings) codes.emplace_back(RuleOf(finding.code).name);
        EXPECT_EQ(pages[index].offset, wanted.offset) << "page " << index + 1;
        EXPECT_EQ(pages[index].size, wanted.size) << "page " << index + 1;
        EXPECT_EQ(pages[index].readable, wanted.readable) << "page " << index + 1;
        EXPECT_EQ(codes, wanted.codes) << "page " << index + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Picture, DcxPagesTest, testing::ValuesIn(DcxCases),
                         [](const testing::TestParamInfo<DcxCase>& info) { return info.param.name; });

// 1023 pages are the most a list holds: the 1024th offset, where its 0 should be, is no page, and
// every page says that the list does not end.
TEST(DcxPages, ListOfMoreThan1023PagesIsCutThere) {
    std::vector<uint8_t> file = UnendedList();
    std::vector<DcxPage> pages = ReadDcxPages(file.data(), file.size());
    ASSERT_EQ(pages.size(), 1023u);
    EXPECT_TRUE(pages.back().readable);
    EXPECT_EQ(pages.back().size, 256u) << "the last page runs on over the 1024th's bytes";
    ASSERT_EQ(pages[500].findings.size(), 1u);
    EXPECT_EQ(RuleOf(pages[500].findings[0].code).name, "page-list-unended");
    EXPECT_EQ(LastDcxOffset(file.data(), file.size()), pages.back().offset);
}

}  // namespace
