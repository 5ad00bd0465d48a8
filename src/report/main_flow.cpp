#include "report/main_flow.h"
#include "boxkit/box_lines.h"
#include "boxkit/boxes.h"
#include "boxkit/dialogs.h"
#include "boxkit/input.h"
#include "pc/codepage.h"
#include "pc/console.h"
#include "pc/exits.h"
#include "pc/files.h"
#include "pc/keyboard.h"
#include "report/pcx_report.h"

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

std::string NameExtension(std::string_view typed) {
    size_t dot = typed.find('.');
    if (dot == std::string_view::npos) return ".PCX";
    if (dot == typed.size() - 1) return "PCX";
    return "";
}

std::string CompleteName(const std::string& typed) {
    return (typed + NameExtension(typed)).substr(0, NameStringMax);
}

std::string PictureFailure() {
    return (IoFailureCode == DiskReadError ? "cannot read: " : "cannot open: ") + IoFailureReason;
}

std::string ReportFailure() { return "not written: " + IoFailureReason; }

std::string FailureMessage(std::string_view shown_name, std::string_view failure) {
    return std::string(ProgramName) + ": " + PrintableText(shown_name) + ": " + std::string(failure);
}

std::string PictureNotReadMessage(std::string_view picture_name) {
    return FailureMessage(HostFileName(picture_name), PictureFailure());
}

std::string ReportNotWrittenMessage(std::string_view report_name) {
    return FailureMessage(HostFileName(report_name), ReportFailure());
}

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

// The message for standard error when the report was not written, else "". It is taken
// before the box waits, while the failure is the file layer's last one.
static std::string ShowReport(const PcxHeader& header) {
    std::string failure;
    StoreLine(BoxLines[1], HintText);
    SetTextBackground(Magenta);
    ClearWindow();
    ShowBox(-1, 20);
    BuildReportLines(header, ReportName, BoxLines);
    if (WriteFailed || !WriteReport(BoxLines)) {
        MarkReportNotWritten(ReportName, BoxLines);
        failure = ReportNotWrittenMessage(ReportName);
    }
    MessageBox(-1, 3);
    CloseBox();
    return failure;
}

void RunMainFlow() {
    CenterText = true;
    AskForPicture();
    if (LastKey == EscKey || InputText.empty()) ExitProgram(0);
    InputText = CompleteName(InputText);
    SourceName = InputText;
    PcxHeader header;
    if (!ReadPcxHeader(SourceName, header)) ExitProgram(FailureExitCode, PictureNotReadMessage(SourceName));
    SourceName = PictureName;
    WriteFailed = !CreateReport(MakeReportName(SourceName));
    ReportName = ReportFileName;
    std::string failure = ShowReport(header);
    SetTextBackground(Black);
    SetTextColor(LightGray);
    ClearWindow();
    ConsoleWrite(" ");
    ExitProgram(failure.empty() ? 0 : FailureExitCode, failure);
}
