/*
 * Deals with closed standard descriptors first, then exits with RunTolvex's result.
 */
#include "analyser/driver/driver.h"
#include "common/process.h"

int main(int argc, char** argv) {
  tlvx::OpenClosedStandardDescriptors();
  return tlvx::RunTolvex(argc, argv);
}
