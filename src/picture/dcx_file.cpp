#include "picture/dcx_file.h"
#include <algorithm>
#include <numeric>
#include <string>
#include "picture/pcx_header.h"

namespace {

uint32_t Word32(const uint8_t* at) { return at[0] | at[1] << 8 | at[2] << 16 | uint32_t(at[3]) << 24; }

// The list as the file holds it: the offsets before its ending 0, and where it ends.
struct DcxList {
    std::vector<uint32_t> offsets;
    size_t end = 4;        // the list's bytes, the magic's and an ending 0's (or the 1024th entry's) included
    bool cut = false;      // the file ends before the list does
    bool unended = false;  // a 1024th offset where the 0 should be
};

DcxList ReadList(const uint8_t* file, size_t size) {
    DcxList list;
    for (;;) {
        if (list.end + 4 > size) {
            list.cut = true;
            return list;
        }
        uint32_t offset = Word32(file + list.end);
        list.end += 4;
        if (offset == 0) return list;
        if (list.offsets.size() == DcxMostPages) {
            list.unended = true;
            return list;
        }
        list.offsets.push_back(offset);
    }
}

void Unread(DcxPage& page, FindingCode code, const std::string& why) {
    page.readable = false;
    page.findings.push_back(MakeFinding(code, "the page begins at byte " + std::to_string(page.offset) + ", " + why));
}

}  // namespace

bool IsDcx(const uint8_t* bytes, size_t size) { return size >= 4 && Word32(bytes) == DcxMagic; }

std::vector<DcxPage> ReadDcxPages(const uint8_t* file, size_t size) {
    DcxList list = ReadList(file, size);
    std::vector<DcxPage> pages;
    for (uint32_t offset : list.offsets) pages.push_back({offset, 0, true, {}});
    // By where they begin; of pages that begin at one place, the first in the list is the page.
    // Sorted by insertion, which keeps the list's order of pages that begin alike: a list holds
    // 1023 pages at most, and the page's WebAssembly is 1.8 KB smaller gzipped than with
    // std::stable_sort, whose instances the page cannot afford.
    std::vector<size_t> order(pages.size());
    std::iota(order.begin(), order.end(), 0);
    for (size_t sorted = 1; sorted < order.size(); sorted++)
        for (size_t at = sorted; at > 0 && pages[order[at - 1]].offset > pages[order[at]].offset; at--)
            std::swap(order[at - 1], order[at]);
    size_t before = pages.size();  // the readable page that begins last before this one, by its index
    for (size_t index : order) {
        DcxPage& page = pages[index];
        if (page.offset >= size) Unread(page, FindingCode::PagePastEnd, "past the file's end");
        else if (page.offset < list.end) Unread(page, FindingCode::PageInList, "within the page list");
        else if (before < pages.size() && page.offset < pages[before].offset + sizeof(PcxHeader))
            Unread(page, FindingCode::PageInHeader, "within the header of page " + std::to_string(before + 1));
        else before = index;
    }
    uint64_t end = size;
    for (auto at = order.rbegin(); at != order.rend(); ++at) {
        DcxPage& page = pages[*at];
        if (!page.readable) continue;
        page.size = end - page.offset;
        end = page.offset;
    }
    for (DcxPage& page : pages) {
        if (list.cut) page.findings.push_back(MakeFinding(FindingCode::PageListCut, "the file ends within the page list"));
        if (list.unended)
            page.findings.push_back(MakeFinding(FindingCode::PageListUnended, "the page list does not end in 0 after 1023 pages"));
    }
    return pages;
}

uint64_t LastDcxOffset(const uint8_t* file, size_t size) {
    DcxList list = ReadList(file, size);
    return list.offsets.empty() ? 0 : *std::max_element(list.offsets.begin(), list.offsets.end());
}
