#pragma once
// The tonmark-bank program (see tools/bank/main.cpp for its use), callable
// in-process for tests: args without the program name; the text output "-"
// goes to out, messages to err. Returns the exit status: 0 done, 1 failed
// (message on err), 2 wrong command line (usage on err).

#include <cstdio>
#include <string>
#include <vector>

namespace bank {

int runBankTool(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace bank
