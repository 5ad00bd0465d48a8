/*
 * Reads a plain-text table in which a heading line names each sample and its report follows, up to
 * a blank line; both readers reopen the table and scan it from the top.
 */
#include "support/sample_reports.h"
#include <fstream>
#include <string_view>

#ifndef HDRVUE_SAMPLE_REPORTS
#error "the build sets HDRVUE_SAMPLE_REPORTS to the table's path"
#endif

// Constant views, so that a test's own tables may read the file as the program starts.
constexpr std::string_view HeadingStart = "==> ", HeadingEnd = ".PCX <==";

static std::string SampleOfHeading(const std::string& line) {
    // The strict > keeps "" free to mean "no heading": "==> AB.PCX <==" has 14 characters, 4 + 8
    // of them frame, which leaves "AB".
    bool heading = line.size() > HeadingStart.size() + HeadingEnd.size() && line.starts_with(HeadingStart) &&
                   line.ends_with(HeadingEnd);
    return heading ? line.substr(HeadingStart.size(), line.size() - HeadingStart.size() - HeadingEnd.size()) : "";
}

std::vector<std::string> SampleNames() {
    std::vector<std::string> names;
    std::ifstream table(HDRVUE_SAMPLE_REPORTS);
    for (std::string line; std::getline(table, line);) {
        std::string name = SampleOfHeading(line);
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

std::string SampleReport(const std::string& name, const std::string& line_end) {
    std::ifstream table(HDRVUE_SAMPLE_REPORTS);
    std::string report;
    bool in_report = false;
    for (std::string line; std::getline(table, line);) {
        // A blank line before the heading is skipped; one right under it gives "", as an unknown
        // name does.
        if (in_report && line.empty()) break;
        if (in_report) report += line + line_end;
        // Set after the append, so the heading itself stays out of the report.
        in_report = in_report || SampleOfHeading(line) == name;
    }
    return report;
}
