#pragma once
// stb_truetype's declarations, without its warnings reaching our code.

#if defined(__GNUC__)
#pragma GCC system_header
#endif
#include <stb_truetype.h>
