#pragma once
// Whether the standard streams are connected to a terminal (progress
// displays are drawn only then).

namespace platform {

bool standardErrorIsTerminal();

}  // namespace platform
