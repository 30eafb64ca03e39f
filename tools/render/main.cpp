/*
 * Passes the command line, without the program's name, to runRender, whose result becomes the exit
 * status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "platform/terminal.h"
#include "tools/render/render_app.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return render::runRender(args, std::cout, std::cerr, platform::standardErrorIsTerminal());
}
