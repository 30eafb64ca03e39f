// tonmark: the amplifier as a program of its own (live/live_app.h).
#include <cstdio>
#include <string>
#include <vector>

#include "live/live_app.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return live::runTonmark(args, stdout, stderr);
}
