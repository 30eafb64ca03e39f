// tonmark-bank: converts Tonmark programs between the readable text form and
// VST bank (.fxb) and program (.fxp) files.
//
//   tonmark-bank [--params] [--program N|NAME] INPUT OUTPUT
//
// The forms are chosen by the file extensions: .txt (the readable form),
// .fxb (a bank of 16 programs) or .fxp (one program). OUTPUT "-" writes the
// text to standard output. Banks and programs are written as the plug-in's
// own chunks ("FBCh", "FPCh"), which keep the program names and every slot
// of the records, or with --params as lists of parameter values ("FxBk",
// "FxCk"). --chunk, the default, is still accepted. Any of the four forms
// is read. --program takes one program of the input.

#include <cstdio>
#include <string>
#include <vector>

#include "tools/bank/bank_tool.h"

int main(int argc, char** argv) {
  return bank::runBankTool(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr);
}
