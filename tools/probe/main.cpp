/*
 * Hands the arguments after the program name and the standard streams to runProbe.
 */
#include <string>
#include <vector>

#include "tools/probe/probe_app.h"

int main(int argc, char** argv) {
  return probe::runProbe(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr);
}
