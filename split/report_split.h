// TLVXRPTS: cuts the report into one file per section.
#pragma once

namespace tlvx {

/// Writes TLVXRpt1.Txt to TLVXRpt4.Txt from TLVXRpt.Txt; returns the exit code.
int RunReportSplit();

}  // namespace tlvx
