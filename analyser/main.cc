#include "analyser/driver/driver.h"

int main(int argc, char** argv) { return tlvx::RunTolvex(argc, argv); }
