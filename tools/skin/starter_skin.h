#pragma once
// The starter skin of "tonmark-skin new DIR": a small complete skin folder
// (background, a control of each kind wired to the eleven parameters, a value
// display, the hint line, a skin selector, a wizard menu with its preset
// file, an about box) and a README.txt that explains each part, since the
// skin format itself takes no comments.

#include <cstdio>
#include <string>

namespace skintool {

// Writes the starter skin into folder, which must not exist yet or be
// empty (nothing is overwritten). The wizard file is named from the
// plug-in folder (the folder's parent), so the skin names it through the
// folder's own name. Returns 0, or 2 after a message on err.
int writeStarterSkin(const std::string& folder, std::FILE* err);

}  // namespace skintool
