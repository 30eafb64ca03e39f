// stb_image's implementation (built without our warning flags).
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include "tests/support/golden_png_stb.h"

// The final 3 makes stb_image convert to RGB, while channels receives the file's own count, 4 for
// RGBA.
unsigned char* goldenLoadImage(const char* path, int* width, int* height, int* channels) {
  return stbi_load(path, width, height, channels, 3);
}

void goldenFreeImage(unsigned char* data) { stbi_image_free(data); }
