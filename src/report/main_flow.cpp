#include "report/main_flow.h"
#include "boxkit/box_lines.h"
#include "boxkit/boxes.h"
#include "boxkit/dialogs.h"
#include "boxkit/input.h"
#include "pc/console.h"
#include "pc/exits.h"
#include "pc/keyboard.h"
#include "report/pcx_report.h"
#include "report/picture_step.h"

static const char* const TitleLines[] = {
    "HDRVUE.EXE",
    "",
    " Header statistics report from .PCX files. ",
    "",
    "Copyright 2026 the hdrvue developers",   // the notice line
    "MIT licence - see README.md, hdrvue(1)",  // where to read more
};
static const char PromptText[] = "       Type a .PCX file name:       ";
static const char HintText[] = "Press any key when done...";

int PromptFieldWidth() { return int(sizeof PromptText - 1); }

// Title box, then the prompt over it; afterwards both are gone again.
static void AskForPicture() {
    int line = 1;
    for (const char* text : TitleLines) StoreLine(BoxLines[line++], text);
    ShowBox(-1, 3);
    ClearLines();
    StoreLine(BoxLines[1], PromptText);
    PromptBox(-1, 14);
    CloseBox();
}

// The report was written (or refused) by the picture's step, before the hint box: nothing
// between the two waits for input or shows the screen, so the run shows what it always showed.
static void ShowReport(const PcxHeader& header) {
    StoreLine(BoxLines[1], HintText);
    SetTextBackground(Magenta);
    ClearWindow();
    ShowBox(-1, 20);
    BuildReportLines(header, ReportName, BoxLines);
    if (WriteFailed) MarkReportNotWritten(ReportName, BoxLines);
    MessageBox(-1, 3);
    CloseBox();
}

void RunMainFlow() {
    CenterText = true;
    AskForPicture();
    if (LastKey == EscKey || InputText.empty()) ExitProgram(0);
    InputText = CompleteName(InputText);
    SourceName = InputText;
    PictureStep step = ReportPicture(SourceName, StepOptions {});
    if (!step.picture_read) ExitProgram(FailureExitCode, StepFailureMessage(step));
    SourceName = step.picture_name;
    ReportName = step.report_name;
    WriteFailed = !step.report_written;
    ShowReport(step.header);
    SetTextBackground(Black);
    SetTextColor(LightGray);
    ClearWindow();
    ConsoleWrite(" ");
    ExitProgram(WriteFailed ? FailureExitCode : 0, WriteFailed ? StepFailureMessage(step) : "");
}
