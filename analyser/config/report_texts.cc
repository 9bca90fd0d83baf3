// Placeholder until this module lands.
#include "analyser/config/report_texts.h"

namespace tlvx {
ReportTexts reportTexts;
LogPatterns logPatterns;
std::string_view PatternKeyword(Pattern) { return {}; }
void SetDefaultTexts() {}
void BuildLogPatterns(std::string_view) {}
void LoadLanguageFile() {}
void PlainReportTexts() {}
}  // namespace tlvx
