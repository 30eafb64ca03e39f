/*
 * Sends messages through platform::showMessage and checks where they come out: in the log file
 * named by an environment variable, or in a sink, a callback that takes them instead. A
 * MessageFolding in scope holds back a run of equal messages on its thread and passes it on as one
 * with a count, when a different message comes or the folding ends. The sink and the variable
 * belong to the whole process, so a test that sets one clears it again. The sinks write to locals
 * of the test through their user pointer and must be gone before those are.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_box.h"
#include "tests/support/scratch.h"
#include "tests/support/file_text.h"

namespace {

const auto& readAll = testfiles::readFile;

void setLog(const char* path) {
#ifdef _WIN32
  // On Windows an empty value removes the variable, which matches unsetenv in the other branch.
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
  // Messages are added to the end of the log, so one left from an earlier run would spoil the
  // comparison.
  std::remove(path.c_str());
  setLog(path.c_str());
  platform::showMessage("Preset loader", "Default bank error: not an fxp file");
  platform::showMessage("SKIN SELECTED!", "line one\nline two", platform::MessageIcon::Error);
  setLog(nullptr);
  // A tab parts title from text, and a line break in the text is written as a backslash and an
  // "n", which keeps each message on one line. The error icon leaves no trace in the log.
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
    // None of the 26 reaches the sink yet; the different message that follows ends the run and
    // sends it with its count.
    for (int i = 0; i < 26; ++i) platform::showMessage("Bitmap not found", "knob.bmp");
    platform::showMessage("Skin Error", "Missing tag x for object knob");
    {
      platform::MessageFolding inner;  // not in force: the outer one folds
      platform::showMessage("Skin Error", "Missing tag x for object knob");
    }
    // The end of the inner folding must not send the held "Skin Error". It is still waiting here
    // with a count of 2, one from before the inner scope and one from within it.
    EXPECT_EQ(seen, std::vector<std::string>{"Bitmap not found|knob.bmp\n\n(26 times in a row)"});
    // Ends the run of two. This message is not added to the earlier 26, as only neighbours fold,
    // and it goes out without a count when the scope closes.
    platform::showMessage("Bitmap not found", "knob.bmp");
  }
  // Without a folding each message goes at once.
  platform::showMessage("Bitmap not found", "knob.bmp");
  platform::setMessageSink(nullptr, nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"Bitmap not found|knob.bmp\n\n(26 times in a row)",
                                            "Skin Error|Missing tag x for object knob\n\n(2 times in a row)",
                                            "Bitmap not found|knob.bmp", "Bitmap not found|knob.bmp"}));
}

// Two loads on two threads (two editors) each fold their own messages; a
// thread without a folding is not held back by another thread's.
TEST(MessageBox, AFoldingFoldsOnlyTheMessagesOfItsOwnThread) {
  // The sink is called from several threads here, so the list has a mutex.
  struct Seen {
    std::mutex m;
    std::vector<std::string> lines;
  } seen;
  platform::setMessageSink(
      [](void* user, const char* title, const char* text) {
        auto* s = static_cast<Seen*>(user);
        std::lock_guard<std::mutex> lock(s->m);
        s->lines.push_back(std::string(title) + "|" + text);
      },
      &seen);
  {
    platform::MessageFolding folding;
    platform::showMessage("A", "a");
    platform::showMessage("A", "a");
    // Joining at once puts both B lines before the C line and lets the test read the list
    // afterwards without the lock.
    std::thread([] {
      platform::showMessage("B", "b");
      platform::showMessage("B", "b");
    }).join();
    std::thread([] {
      platform::MessageFolding own;
      for (int i = 0; i < 3; ++i) platform::showMessage("C", "c");
    }).join();
    // The two A messages are absent because this thread's folding still holds them. C is there
    // because its own folding ended with its thread.
    EXPECT_EQ(seen.lines, (std::vector<std::string>{"B|b", "B|b", "C|c\n\n(3 times in a row)"}));
  }
  platform::setMessageSink(nullptr, nullptr);
  EXPECT_EQ(seen.lines.back(), "A|a\n\n(2 times in a row)");
}

// A sink runs with no lock held: it may show a message itself and replace
// the sink (the next message then goes to the log).
TEST(MessageBox, ASinkMayShowAMessageAndReplaceTheSink) {
  std::string path = testscratch::file("tonmark_messages", ".log");
  std::remove(path.c_str());
  setLog(path.c_str());
  std::vector<std::string> seen;
  // "Outer" makes the size 1 and shows "Inner" from within the sink. That nested call makes the
  // size 2 and removes the sink; back in the outer call the size is still 2, so it is removed once
  // more, with no further effect.
  platform::setMessageSink(
      [](void* user, const char* title, const char* text) {
        auto* s = static_cast<std::vector<std::string>*>(user);
        s->push_back(std::string(title) + ": " + text);
        if (s->size() == 1) platform::showMessage("Inner", "shown by the sink");
        if (s->size() == 2) platform::setMessageSink(nullptr, nullptr);
      },
      &seen);
  platform::showMessage("Outer", "first");
  platform::showMessage("Skin Error", "after the sink");
  setLog(nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"Outer: first", "Inner: shown by the sink"}));
  EXPECT_EQ(readAll(path), "Skin Error\tafter the sink\n");
  std::remove(path.c_str());
}

// While one thread's message is on show (a modal dialog), another thread's
// message still reaches the sink.
TEST(MessageBox, AnotherThreadsMessageArrivesWhileOneIsShown) {
  struct Shared {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> seen;
    bool secondArrived = false;
    bool arrivedWhileShown = false;
  } shared;
  platform::setMessageSink(
      [](void* user, const char* title, const char*) {
        auto* s = static_cast<Shared*>(user);
        // Waiting on the condition variable releases this mutex, so the second message's call can
        // enter while the first is still inside the sink.
        std::unique_lock<std::mutex> lock(s->m);
        s->seen.push_back(title);
        s->cv.notify_all();
        if (std::string(title) == "first") {
          // The first message stays on show until the second has arrived
          // (bounded, so a fault fails instead of hanging).
          s->arrivedWhileShown = s->cv.wait_for(lock, std::chrono::seconds(20), [s] { return s->secondArrived; });
        } else {
          // The notification above comes before the flag, but the waiting call cannot take the
          // mutex back until this one returns, and by then the flag is set.
          s->secondArrived = true;
        }
      },
      &shared);
  std::thread first([] { platform::showMessage("first", "a dialog on show"); });
  {
    // The second message is sent once the first is on show.
    std::unique_lock<std::mutex> lock(shared.m);
    // The predicate also covers a first message that was recorded before this wait began; its
    // notification would otherwise be missed.
    shared.cv.wait_for(lock, std::chrono::seconds(20), [&shared] { return !shared.seen.empty(); });
  }
  platform::showMessage("second", "from another thread");
  // The first call must have left the sink before the sink is removed and shared is read without
  // its lock.
  first.join();
  platform::setMessageSink(nullptr, nullptr);
  EXPECT_TRUE(shared.arrivedWhileShown);
  EXPECT_EQ(shared.seen, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
