// The report phase: creates the report, writes its head, runs the sorts and
// writes Part I, the mail detail, Parts II to IV and the closing lines.
#pragma once

namespace tlvx {

void WriteReport();

}  // namespace tlvx
