#include "show/show_picture.h"
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>
#include "graphics/half_blocks.h"
#include "graphics/kitty.h"
#include "graphics/palette.h"
#include "graphics/sixel.h"
#include "pc/files.h"
#include "terminal/signals_and_modes.h"
#include "terminal/terminal_colours.h"

static const char CursorSaved[] = "\x1b" "7", CursorRestored[] = "\x1b" "8";  // DECSC, DECRC

// A picture that the terminal draws over rows text rows from the cursor: the rows made first (the
// terminal scrolls for them as for text), the cursor kept at their top while it draws, then put
// at the start of the line below them, wherever the protocol left it (xterm keeps it on a sixel's
// last row, kitty moves it past a full-width picture onto the next).
static std::string OverRows(const std::string& codes, int rows) {
    std::string up = "\x1b[" + std::to_string(rows) + "A", down = "\x1b[" + std::to_string(rows) + "B";
    return "\r" + std::string(size_t(rows), '\n') + up + CursorSaved + codes + CursorRestored + down;
}

// Kitty scales what it is sent to the cells it is given: a picture that fits them goes as it
// is, one larger is made no larger than the cells' pixels.
static std::string KittyPicture(const RgbImage& image, PixelAspect aspect, PictureArea area) {
    GridSize cells = FitPicture(image.width, image.height, aspect, area.cells, area.cell_width, area.cell_height);
    int width = std::min(image.width, cells.width * area.cell_width);
    int height = std::min(image.height, cells.height * area.cell_height);
    if (width == image.width && height == image.height) return OverRows(KittyCodes(image, cells), cells.height);
    return OverRows(KittyCodes(ScaleByArea(image, width, height), cells), cells.height);
}

// Sixel draws a pixel of the terminal for each of the image's: a picture of few enough colours
// keeps exactly those, else it is averaged and its colours chosen for it.
static std::string SixelPicture(const RgbImage& image, PixelAspect aspect, PictureArea area, int registers) {
    GridSize pixels {area.cells.width * area.cell_width, area.cells.height * area.cell_height};
    GridSize size = FitPicture(image.width, image.height, aspect, pixels, 1, 1);
    int most = std::clamp(registers, 2, MostPaletteColours);
    bool own_colours = HasFewColours(image, most);
    RgbImage scaled = own_colours ? ScaleByNearest(image, size.width, size.height)
                                  : ScaleByArea(image, size.width, size.height);
    int rows = (size.height + area.cell_height - 1) / area.cell_height;
    return OverRows(SixelCodes(IndexColours(scaled, most)), rows);
}

// A half block's pixel is a cell wide and half a cell tall.
static std::string HalfBlockPicture(const RgbImage& image, PixelAspect aspect, PictureArea area, TextColours colours) {
    GridSize halves {area.cells.width, area.cells.height * 2};
    GridSize size = FitPicture(image.width, image.height, aspect, halves, 2 * area.cell_width, area.cell_height);
    return HalfBlockCodes(ScaleByArea(image, size.width, size.height), colours);
}

std::string PictureCodes(const RgbImage& image, PixelAspect aspect, TerminalGraphics graphics, PictureArea area,
                         TextColours colours) {
    switch (graphics.protocol) {
    case GraphicsProtocol::Kitty: return KittyPicture(image, aspect, area);
    case GraphicsProtocol::Sixel: return SixelPicture(image, aspect, area, graphics.colour_registers);
    case GraphicsProtocol::HalfBlocks: break;
    }
    return HalfBlockPicture(image, aspect, area, colours);
}

// The terminal's window as it is now, with the cell's size where the terminal tells it.
static PictureArea ReadPictureArea() {
    winsize size = ScreenWindow();
    PictureArea area {{size.ws_col, std::max(1, size.ws_row - RowsLeftFree)}, AssumedCellWidth, AssumedCellHeight};
    if (size.ws_xpixel >= size.ws_col && size.ws_ypixel >= size.ws_row) {
        area.cell_width = size.ws_xpixel / size.ws_col;
        area.cell_height = size.ws_ypixel / size.ws_row;
    }
    return area;
}

// Half blocks in as many colours as the terminal shows.
static TextColours TerminalTextColours() {
    int count = TerminalColourCount();
    if (count >= TrueColourCount) return TextColours::TrueColour;
    if (count >= 256) return TextColours::Cube256;
    return count >= 16 ? TextColours::Ansi16 : TextColours::Ansi8;
}

// What ends a picture cut off after its first `written` bytes: its protocol's sequence closed
// as that protocol needs (ST ends a sixel, and outside a sequence does nothing), the cursor on
// the line below the rows it was to cover, and the terminal's own colours.
static std::string PictureClosing(GraphicsProtocol protocol, const std::string& codes, size_t written) {
    size_t saved = codes.find(CursorSaved);
    if (protocol == GraphicsProtocol::HalfBlocks || written <= saved) return "\x1b\\" + std::string(PenReset) + "\n";
    std::string closing = protocol == GraphicsProtocol::Kitty ? KittyClosing(codes, written) : "\x1b\\";
    return closing + codes.substr(codes.rfind(CursorRestored)) + PenReset;
}

// A write waits for room or a signal, and takes no more than a piece, so that a signal is
// acted on within a piece of the picture.
constexpr size_t PieceBytes = 4096;

// Writes from done on until all is written, a signal came or the terminal is gone: false for
// a signal.
static bool WriteUntilSignal(const std::string& codes, size_t& done) {
    while (done < codes.size()) {
        pollfd waits[] = {{ScreenFd, POLLOUT, 0}, {SignalWakeFd, POLLIN, 0}};
        poll(waits, 2, -1);
        if (waits[1].revents != 0) return false;
        ssize_t put = write(ScreenFd, codes.data() + done, std::min(PieceBytes, codes.size() - done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return true;  // the terminal is gone: nothing more can be shown there
        done += size_t(put);
    }
    return true;
}

// Writes the picture whole; false when a suspend cut it off and it must be written again. Every
// way out of a picture cut off closes it first.
static bool WritePicture(const std::string& codes, GraphicsProtocol protocol) {
    size_t done = 0;
    while (!WriteUntilSignal(codes, done)) {
        EmptySignalWake();
        ContinueSignalled = 0;
        ResizeSignalled = 0;
        int ending = BreakSignalled ? SIGINT : EndSignal;
        if (ending == 0 && !SuspendSignalled) continue;
        std::string closing = PictureClosing(protocol, codes, done);
        (void)WriteAllBytes(ScreenFd, closing);
        GiveBackPictureModes();
        if (ending != 0) DieOfSignal(ending);
        SuspendSignalled = 0;
        StopAsSuspended();
        return false;
    }
    return true;
}

static bool TerminalAsked;              // FoundGraphics holds what the terminal answered
static TerminalGraphics FoundGraphics;  // what the terminal of standard output can draw

void ShowPicture(const RgbImage& image, PixelAspect aspect) {
    CatchSignals();
    if (!TerminalAsked) FoundGraphics = AskTerminalGraphics();
    TerminalAsked = true;
    TextColours colours = TerminalTextColours();
    for (bool whole = false; !whole;) {
        TakePictureModes();
        whole = WritePicture(PictureCodes(image, aspect, FoundGraphics, ReadPictureArea(), colours),
                             FoundGraphics.protocol);
    }
    GiveBackPictureModes();
    ReleaseSignals();
    // A signal that came once the picture was whole is acted on now, by its own action.
    if (BreakSignalled) DieOfSignal(SIGINT);
    if (EndSignal != 0) DieOfSignal(EndSignal);
    if (SuspendSignalled) raise(SIGTSTP);
    SuspendSignalled = 0;
}
