#pragma once
// Messages on Linux: where a display is available and no message log is
// set, every message appears in a small modal dialog of our own (the
// title, the text with its line breaks, an OK button; Return and Escape
// close it too); without a display it goes to standard error.

namespace x11 {

// Makes the dialog the message sink of the process (done when the toolkit
// is loaded; a sink installed later replaces it).
void installMessageDialog();

}  // namespace x11
