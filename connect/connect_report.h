// TLVXCONN: the connect-percentage table made from the report head and the data file.
#pragma once

#include "common/exit_status.h"

namespace tlvx {

/// Writes TLVXConn.Txt in the current directory.
ExitStatus RunConnectReport();

}  // namespace tlvx
