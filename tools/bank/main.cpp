// tonmark-bank: converts Tonmark programs between the readable text form and
// VST bank (.fxb) and program (.fxp) files.
//
//   tonmark-bank [--chunk] INPUT OUTPUT
//
// The forms are chosen by the file extensions: .txt (the readable form),
// .fxb (a bank of 16 programs) or .fxp (one program). OUTPUT "-" writes the
// text to standard output. Banks and programs are written as lists of
// parameter values ("FxBk", "FxCk"), or with --chunk as the plug-in's own
// chunks ("FBCh", "FPCh"), which keep the program names for the plug-in's
// default bank and every slot of the records. Any of the four forms is read.

#include <cstdio>
#include <string>
#include <vector>

#include "tools/bank/bank_tool.h"

int main(int argc, char** argv) {
  return bank::runBankTool(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr);
}
