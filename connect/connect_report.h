// TLVXCONN: the connect-percentage table made from the report head and the data file.
#pragma once

namespace tlvx {

/// Writes TLVXConn.Txt in the current directory; returns the exit code.
int RunConnectReport();

}  // namespace tlvx
