#include "connect/connect_report.h"

int main() { return tlvx::RunConnectReport(); }
