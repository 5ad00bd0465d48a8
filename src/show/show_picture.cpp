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
    std::string moves = "\r";  // appended to, as GCC 12 takes a text put in front for an overlapping copy
    moves.append(size_t(rows), '\n');
    ((moves += "\x1b[") += std::to_string(rows)) += "A";
    (((moves += CursorSaved) += codes) += CursorRestored) += "\x1b[";
    return (moves += std::to_string(rows)) += "B";
}

// How a picture is shown in an area: the size each protocol is sent it at. Kitty scales what it is
// sent to the cells it is given: a picture that fits them goes as it is, one larger is made no
// larger than the cells' pixels. Sixel draws a pixel of the terminal for each of the image's: a
// picture of few enough colours keeps exactly those, else it is averaged and its colours chosen
// for it. A half block's pixel is a cell wide and half a cell tall.
static ShowPlan PlanFor(int width, int height, PixelAspect aspect, TerminalGraphics graphics, PictureArea area,
                        TextColours colours) {
    ShowPlan plan {graphics, area, colours, {}, {}, 0};
    if (graphics.protocol == GraphicsProtocol::Kitty) {
        plan.cells = FitPicture(width, height, aspect, area.cells, area.cell_width, area.cell_height);
        plan.size = {std::min(width, plan.cells.width * area.cell_width), std::min(height, plan.cells.height * area.cell_height)};
    } else if (graphics.protocol == GraphicsProtocol::Sixel) {
        GridSize pixels {area.cells.width * area.cell_width, area.cells.height * area.cell_height};
        plan.size = FitPicture(width, height, aspect, pixels, 1, 1);
        plan.own_colours_most = std::clamp(graphics.colour_registers, 2, MostPaletteColours);
    } else {
        GridSize halves {area.cells.width, area.cells.height * 2};
        plan.size = FitPicture(width, height, aspect, halves, 2 * area.cell_width, area.cell_height);
    }
    return plan;
}

// The codes of the picture scaled as the plan says.
static std::string ScaledPictureCodes(const ShowPlan& plan, const RgbImage& scaled) {
    switch (plan.graphics.protocol) {
    case GraphicsProtocol::Kitty: return OverRows(KittyCodes(scaled, plan.cells), plan.cells.height);
    case GraphicsProtocol::Sixel: {
        int rows = (scaled.height + plan.area.cell_height - 1) / plan.area.cell_height;
        return OverRows(SixelCodes(IndexColours(scaled, plan.own_colours_most)), rows);
    }
    case GraphicsProtocol::HalfBlocks: break;
    }
    return HalfBlockCodes(scaled, plan.colours);
}

std::string PictureCodes(const RgbImage& image, PixelAspect aspect, TerminalGraphics graphics, PictureArea area,
                         TextColours colours) {
    ShowPlan plan = PlanFor(image.width, image.height, aspect, graphics, area, colours);
    if (plan.size.width == image.width && plan.size.height == image.height) return ScaledPictureCodes(plan, image);
    bool own_colours = plan.own_colours_most > 0 && HasFewColours(image, plan.own_colours_most);
    RgbImage scaled = own_colours ? ScaleByNearest(image, plan.size.width, plan.size.height)
                                  : ScaleByArea(image, plan.size.width, plan.size.height);
    return ScaledPictureCodes(plan, scaled);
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

// A signal that came while the signals were caught, once they are released, is acted on now, by
// its own action.
static void ActOnSignals() {
    if (BreakSignalled) DieOfSignal(SIGINT);
    if (EndSignal != 0) DieOfSignal(EndSignal);
    if (SuspendSignalled) raise(SIGTSTP);
    SuspendSignalled = 0;
}

ShowPlan PlanShownPicture(int width, int height, PixelAspect aspect) {
    if (!TerminalAsked) {
        CatchSignals();
        FoundGraphics = AskTerminalGraphics();
        ReleaseSignals();
        ActOnSignals();
    }
    TerminalAsked = true;
    return PlanFor(width, height, aspect, FoundGraphics, ReadPictureArea(), TerminalTextColours());
}

void ShowScaledPicture(const ShowPlan& plan, const RgbImage& scaled) {
    CatchSignals();
    std::string codes = ScaledPictureCodes(plan, scaled);
    for (bool whole = false; !whole;) {
        TakePictureModes();
        whole = WritePicture(codes, plan.graphics.protocol);
    }
    GiveBackPictureModes();
    ReleaseSignals();
    ActOnSignals();
}
