#include "split/report_split.h"

int main() { return tlvx::RunReportSplit(); }
