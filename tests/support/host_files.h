#pragma once
// The settings store and the message log of a plug-in that a test runs as a
// host does: files of the running case's own (testscratch), removed first,
// and the environment pointing the plug-in at them (TONMARK_SETTINGS_FILE,
// TONMARK_MESSAGE_LOG), so no box is shown and the stored skin choice is the
// test's. The variables stay set: the next case sets its own.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/scratch.h"

namespace testsupport {

struct HostFiles {
  explicit HostFiles(const std::string& prefix)
      : settings(testscratch::file(prefix) + "_settings"), log(testscratch::file(prefix) + "_messages") {
    std::remove(settings.c_str());
    std::remove(log.c_str());
    setVariable("TONMARK_SETTINGS_FILE", settings);
    setVariable("TONMARK_MESSAGE_LOG", log);
  }

  // What the log holds so far.
  std::string messages() const {
    std::ifstream in(log, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string settings;
  std::string log;

 private:
  static void setVariable(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
  }
};

}  // namespace testsupport
