/*
 * Opens the picture on the file's first bytes and its tail, then takes rows one by one, refilling
 * the buffer at the decoder's next offset whenever it reports the window short. A palette after
 * the raster costs an extra pass over the rows first.
 */
#include "picture/pcx_window.h"
#include <algorithm>
#include <cstring>

size_t SmallestWindow(const std::vector<uint8_t>& file) {
    if (file.size() < 68) return 128;
    size_t line = size_t(file[66] | file[67] << 8) * file[65];
    // Three planes of 100 bytes make a 300-byte line and a window of 1200.
    return std::max<size_t>(128, 4 * line);
}

namespace {

// The window over the file: a buffer of its own size, filled anew at each move.
struct Window {
    const std::vector<uint8_t>& file;
    std::vector<uint8_t> bytes;

    void Fill(uint64_t at, PcxPicture* picture) {
        // Near the end the count shrinks: a 128-byte window at 900 of 1000 bytes gets 100, and
        // stale bytes stay behind them.
        size_t count = std::min<uint64_t>(bytes.size(), file.size() - std::min<uint64_t>(at, file.size()));
        std::copy_n(file.begin() + std::ptrdiff_t(at), count, bytes.begin());
        if (picture) MovePcxWindow(*picture, bytes.data(), count, at);
    }
    bool NextRow(PcxPicture& picture, uint8_t* pixels) {
        if (PcxWindowShort(picture)) Fill(PcxNextOffset(picture), &picture);
        return pixels ? DecodePcxRow(picture, pixels) : SkipPcxRow(picture);
    }
};

}  // namespace

std::string DecodeThroughWindow(const std::vector<uint8_t>& file, size_t window_size, PcxPicture& picture,
                                std::vector<uint8_t>& pixels) {
    Window window {file, std::vector<uint8_t>(window_size)};
    window.Fill(0, nullptr);
    size_t tail = std::min(file.size(), PcxTailSize);
    PcxFileView view {window.bytes.data(), std::min(window_size, file.size()), file.size(), file.data() + file.size() - tail};
    std::string refused = OpenPcxWindow(view, picture);
    if (!refused.empty()) return refused;
    if (picture.palette_after_raster) {
        // Skipping rows advances only this copy, so the picture still stands at its first row.
        PcxPicture scan = picture;
        while (window.NextRow(scan, nullptr)) {}
        uint64_t end = PcxNextOffset(scan);
        bool whole = !scan.data_ended;
        TakePaletteAfterRaster(picture, whole ? file.data() + end : nullptr, whole ? file.size() - end : 0, end);
        // The scan refilled the shared buffer with later bytes, so the first row's must be brought
        // back.
        window.Fill(PcxNextOffset(picture), &picture);
    }
    std::vector<uint8_t> row(size_t(picture.width) * picture.channels);
    while (window.NextRow(picture, row.data())) pixels.insert(pixels.end(), row.begin(), row.end());
    return "";
}
