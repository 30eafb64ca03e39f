#pragma once
// The one way the system shows a message to the user: a modal box with an OK
// button (MessageBoxA on Windows; on Linux the window backend's dialog,
// gui/x11/x11_message_dialog.h, where there is a display, otherwise
// standard error).
//
// When the environment variable TONMARK_MESSAGE_LOG names a file, each
// message is appended to it as one line instead: the title, a tab and the
// text with every line break written as the two characters "\n". No box is
// shown then, so automation and tests never block on a modal box.
//
// A process may also install a sink (the skin tool collects messages and
// prints them; the X11 backend installs its dialog); while a sink is
// installed it receives every message and nothing else happens. The sink is
// the one hook of the whole process, and deliberately so: a message has no
// owner to carry it. A folding (below) belongs to the thread that made it. Folding (below) belongs to the thread that made it. No lock is held while it runs, so a sink may show a
// modal dialog, show a message itself or replace the sink, and other
// threads' messages reach it meanwhile. setMessageSink returns once the
// messages other threads are delivering to the old sink are done, so that
// its user data may go.

#include <string>

namespace platform {

enum class MessageIcon { None, Error };

void showMessage(const char* title, const char* text, MessageIcon icon = MessageIcon::None,
                 void* ownerWindow = nullptr);

using MessageSink = void (*)(void* user, const char* title, const char* text);
void setMessageSink(MessageSink sink, void* user);

// Installs a sink while it lives and then puts back the one it replaced
// (the X11 dialog, another collector), so that what a part of the process
// collects for a while does not take the process's sink away for good.
// Scopes end in the reverse order of their making.
class ScopedMessageSink {
 public:
  ScopedMessageSink(MessageSink sink, void* user);
  ~ScopedMessageSink();
  ScopedMessageSink(const ScopedMessageSink&) = delete;
  ScopedMessageSink& operator=(const ScopedMessageSink&) = delete;

 private:
  MessageSink previous_ = nullptr;
  void* previousUser_ = nullptr;
};

// While one lives, the messages its thread shows are held back and a run
// of identical consecutive ones is shown as one message, its text followed
// by a line that says how many there were ("(26 times in a row)"): a skin
// load with one typo copied into many objects would otherwise show as many
// modal boxes. A run ends at a different message and when the folding ends.
// A folding folds the messages of the thread that made it, and only those:
// another thread's messages are shown as they come, and a folding made on
// a thread where one already lives folds nothing (the outer one does).
class MessageFolding {
 public:
  MessageFolding();
  ~MessageFolding();
  MessageFolding(const MessageFolding&) = delete;
  MessageFolding& operator=(const MessageFolding&) = delete;

  // The run being held (the message implementations use it).
  struct Run {
    std::string title;
    std::string text;
    int icon = 0;
    void* owner = nullptr;
    int count = 0;
    void (*deliver)(const char* title, const char* text, int icon, void* owner) = nullptr;
  };
  Run run;

 private:
  bool inForce_ = false;
};

}  // namespace platform
