// The one translation unit that compiles stb_truetype's implementation
// (built without our warning flags; see gui/CMakeLists.txt).
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
