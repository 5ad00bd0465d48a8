// The sample pictures' reports, kept once in support/sample_reports.txt as `hdrvue -n` prints
// all eight: each report's eleven lines under its "==> NAME.PCX <==" line, the reports set apart
// by an empty line. The package test compares the installed program with the same file.
#pragma once
#include <string>
#include <vector>

std::vector<std::string> SampleNames();  // the samples in the file's order, without ".PCX"
// The eleven lines of a sample's report (named without ".PCX"), each ending in line_end: "\n"
// as standard output has them, "\r\n" as the report file does. "" for no such sample.
std::string SampleReport(const std::string& name, const std::string& line_end = "\n");
