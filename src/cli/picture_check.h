// The picture behind a step's header, for the command line: decoded once, a row at a time, as
// the step's read goes on through its file (report/picture_read), for what a run asks of it: judged (--check), written as PNG where the
// step's files go, under the rule of every file a run writes (--png), its palette written there
// as a palette file (--palette-out), and shown on the terminal of standard output at its
// display's pixel shape (--show); in both an index made transparent (--transparent).
#pragma once
#include <string>
#include <vector>
#include "picture/palette_file.h"
#include "picture/pcx_header.h"
#include "picture/pcx_picture.h"
#include "report/picture_step.h"

// What a run asks of a picture beside its report.
struct CheckOptions {
    bool write_png = false;  // its PNG where the step's files go
    bool png_square = false; // the PNG's pixels as blocks of square ones, in the shape of the picture's
    bool show = false;       // shown after its report (ShowCheckedPicture), scaled as its rows come
    PaletteOverride palette = {};  // the colours every picture takes in place of its own (--palette)
    int transparent = -1;          // the palette index the PNG and the show make transparent (--transparent); -1 none
    PaletteFormat palette_out = PaletteFormat::None;  // its palette's file where the step's files go (--palette-out)
};

// What the decode of a step's picture found, and the PNG written of it.
struct PictureCheck {
    bool checked;            // the picture was decoded, or refused by the decoder
    std::string refusal;     // why the decoder takes the file for no picture ("2 bits x 2 planes"), or ""
    PcxVerdict verdict;      // by the worst of its findings
    std::string layout;      // "8 bits x 1 plane", as the header says even when refused
    unsigned width, height;
    unsigned colours;        // of its palette; 0 for direct colour (RGB, RGBA)
    unsigned channels;       // bytes a decoded pixel: 1 an index, 3 RGB, 4 RGBA
    PaletteKind palette_kind;
    std::string palette_misfit;  // why the colours asked for do not fit its layout, or ""
    PixelShape shape;            // of its pixels, as the screen it was made on showed them
    std::vector<PcxFinding> findings;  // a picture refused has its reason alone
    bool intact;             // decoded, and no finding is damage
    std::string read_failure;  // why the file's bytes after its header could not all be read ("Input/output error"), or ""
    std::string png_name;    // where the PNG went, as found on the disk; "" when none was to be written
    bool png_written;        // the PNG is on the disk whole
    std::string png_failure; // why it was not written ("not written: ..."), or ""
    int transparent;         // the index the PNG or the show made transparent; -1 none
    std::string palette_file_name;     // where its palette's file went, as found on the disk; "" for none
    bool palette_file_written;         // that file is on the disk whole
    std::string palette_file_failure;  // why it was not written ("not written: ..."), or ""
    std::string show_failure;  // why the picture cannot be shown ("not shown: ..."), or ""
};

// Decodes the picture of a step that read its file whole (StepOptions::read_whole_file), writes
// its PNG and scales it for the show (whose terminal is asked first how it shows it), as the
// options ask; the check of a file's last picture closes the file (ClosePicture). A read that
// fails within the file leaves no PNG.
PictureCheck CheckPicture(const PictureStep& step, const StepOptions& step_options, const CheckOptions& options);

// Shows the picture the last check kept, after whatever standard output holds; a picture the
// decoder refused shows nothing, and the rows a damage left out show as the picture's colour 0.
void ShowCheckedPicture();

// What the check found wrong, as messages say it ("damaged: data ends at row 57 of 200", "not
// decoded: 2 bits x 2 planes", "cannot read: Input/output error"); "" for an intact picture.
std::string CheckFailure(const PictureCheck& check);
// The line after the report's eleven, with the verdict: "Picture: 320x200, 256 colours, pixels
// 5:6, valid", "..., well-formed: " and the codes of the rules broken, "Picture: damaged: data
// ends at row 57 of 200", "Picture: not a picture: 2 bits x 2 planes"; a picture not decoded in
// the colours asked, "Picture: not decoded: " and why.
std::string CheckLine(const PictureCheck& check);
