// A DCX file: PCX pictures, its pages, one after another after a list of where each begins (the
// little-endian 32-bit number 987654321, then up to 1023 32-bit offsets ending in 0), as fax
// programs kept a document of several pages. Where each page is, and what is wrong with the list
// for it, as findings of that page; each page is then a PCX picture of its own. Knows no PC.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "picture/pcx_rules.h"

constexpr uint32_t DcxMagic = 987654321;
constexpr size_t DcxMostPages = 1023;
constexpr size_t DcxListSize = 4 + 4 * (DcxMostPages + 1);  // the magic, and the list with its ending 0

// The first bytes of a file (size of them) begin as a DCX file's.
bool IsDcx(const uint8_t* bytes, size_t size);

struct DcxPage {
    uint64_t offset;  // where the page begins in the file
    uint64_t size;    // its bytes: up to where the next page begins, or the file's end
    bool readable;    // it begins where a page can: past the list, within the file, in no other page's header
    std::vector<PcxFinding> findings;  // why it cannot be read (first), and what is wrong with the list
};

// The pages of a DCX file of `size` bytes, in the order the list gives them; none when the list's
// first offset is 0. A page that begins past the file's end, within the list, or within the
// header of a page that begins before it (or at the same place and earlier in the list) is not
// readable; the others end where the next readable page begins. A list that the file cuts, or
// that does not end after 1023 pages, is a finding of every page.
std::vector<DcxPage> ReadDcxPages(const uint8_t* file, size_t size);
// The greatest offset the list gives (0 for none): the bytes a read of the file needs to hold
// before it knows where its last page is.
uint64_t LastDcxOffset(const uint8_t* file, size_t size);
