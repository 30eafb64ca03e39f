/*
 * Passes the arguments, without the program name, to skintool::run and returns its result as the
 * exit status.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "tools/skin/skin_tool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return skintool::run(args, stdout, stderr);
}
