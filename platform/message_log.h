#pragma once
// Shared by the message-box implementations: the message log and the sink.
#include <string>

namespace platform::detail {

// Appends the message to the file named by TONMARK_MESSAGE_LOG. Returns false
// when the variable is not set (the caller then shows the message itself).
bool logMessage(const char* title, const char* text);

// Delivers the message to an installed sink; false when there is none.
bool sinkMessage(const char* title, const char* text);

// Holds the message back when a MessageFolding is active on this thread
// (true); the held messages are later shown through deliver.
bool foldMessage(const char* title, const char* text, int icon, void* ownerWindow,
                 void (*deliver)(const char* title, const char* text, int icon, void* ownerWindow));

// The text with each line break written as the two characters "\n".
std::string escapeLineBreaks(const char* text);

}  // namespace platform::detail
