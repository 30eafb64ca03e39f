#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "tests/support/scratch.h"
#include "tests/support/file_text.h"

namespace {

const auto& readAll = testfiles::readFile;

void setLog(const char* path) {
#ifdef _WIN32
  _putenv_s("TONMARK_MESSAGE_LOG", path ? path : "");
#else
  if (path) {
    setenv("TONMARK_MESSAGE_LOG", path, 1);
  } else {
    unsetenv("TONMARK_MESSAGE_LOG");
  }
#endif
}

TEST(MessageBox, LogHoldsOneLinePerMessageWithEscapedLineBreaks) {
  std::string path = testscratch::file("tonmark_messages", ".log");
  std::remove(path.c_str());
  setLog(path.c_str());
  platform::showMessage("Preset loader", "Default bank error: not an fxp file");
  platform::showMessage("SKIN SELECTED!", "line one\nline two", platform::MessageIcon::Error);
  setLog(nullptr);
  EXPECT_EQ(readAll(path),
            "Preset loader\tDefault bank error: not an fxp file\n"
            "SKIN SELECTED!\tline one\\nline two\n");
  std::remove(path.c_str());
}

TEST(MessageBox, SinkReceivesMessagesInsteadOfTheLog) {
  struct Seen {
    std::string title, text;
  } seen;
  platform::setMessageSink(
      [](void* user, const char* title, const char* text) {
        auto* s = static_cast<Seen*>(user);
        s->title = title;
        s->text = text;
      },
      &seen);
  platform::showMessage("Skin Error", "Missing tag x for object knob");
  platform::setMessageSink(nullptr, nullptr);
  EXPECT_EQ(seen.title, "Skin Error");
  EXPECT_EQ(seen.text, "Missing tag x for object knob");
}

TEST(MessageBox, AFoldingShowsARunOfIdenticalMessagesAsOne) {
  std::vector<std::string> seen;
  platform::setMessageSink(
      [](void* user, const char* title, const char* text) {
        static_cast<std::vector<std::string>*>(user)->push_back(std::string(title) + "|" + text);
      },
      &seen);
  {
    platform::MessageFolding folding;
    for (int i = 0; i < 26; ++i) platform::showMessage("Bitmap not found", "knob.bmp");
    platform::showMessage("Skin Error", "Missing tag x for object knob");
    {
      platform::MessageFolding inner;  // not in force: the outer one folds
      platform::showMessage("Skin Error", "Missing tag x for object knob");
    }
    EXPECT_EQ(seen, std::vector<std::string>{"Bitmap not found|knob.bmp\n\n(26 times in a row)"});
    platform::showMessage("Bitmap not found", "knob.bmp");
  }
  // Without a folding each message goes at once.
  platform::showMessage("Bitmap not found", "knob.bmp");
  platform::setMessageSink(nullptr, nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"Bitmap not found|knob.bmp\n\n(26 times in a row)",
                                            "Skin Error|Missing tag x for object knob\n\n(2 times in a row)",
                                            "Bitmap not found|knob.bmp", "Bitmap not found|knob.bmp"}));
}

}  // namespace
