// TLVXRPTS: cuts the report into one file per section.
#pragma once

#include "common/exit_status.h"

namespace tlvx {

/// Writes TLVXRpt1.Txt to TLVXRpt4.Txt from TLVXRpt.Txt.
ExitStatus RunReportSplit();

}  // namespace tlvx
