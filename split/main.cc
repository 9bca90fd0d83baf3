#include <cstdio>

int main() {
  std::fputs("Program Failed! (not built yet)\r\n", stdout);
  return 1;
}
