/*
 * Converts the picture to packed RGB rows in memory and hands them to libpng, which writes them to
 * a binary file. libpng reports an error by jumping back to the setjmp point, where its structures
 * are freed. The File object closes the file on each return path.
 */
#include "gui/png/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace {

struct File {
  std::FILE* f;
  explicit File(const char* path) : f(std::fopen(path, "wb")) {}
  ~File() {
    if (f != nullptr) std::fclose(f);
  }
};

void fail(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
}

}  // namespace

bool writePng(const char* path, const PixelBuffer& image, std::string* error) {
  // Tested before the file is opened, because mode "wb" would empty an existing file.
  if (path == nullptr || image.width <= 0 || image.height <= 0) {
    fail(error, "nothing to write");
    return false;
  }
  File file(path);
  if (file.f == nullptr) {
    fail(error, std::string("cannot create ") + path);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    // At most png exists here: info either failed or was not attempted.
    png_destroy_write_struct(&png, nullptr);
    fail(error, "out of memory");
    return false;
  }
  // Rows are prepared before the jump point, so no object with a destructor
  // is skipped by a longjmp.
  std::vector<png_byte> rows(static_cast<size_t>(image.width) * image.height * 3);
  // These pointers lead into rows, which must not be resized before the image is written.
  std::vector<png_bytep> rowPointers(static_cast<size_t>(image.height));
  for (int32_t y = 0; y < image.height; ++y) {
    png_bytep row = &rows[static_cast<size_t>(y) * image.width * 3];
    rowPointers[static_cast<size_t>(y)] = row;
    for (int32_t x = 0; x < image.width; ++x) {
      // 0x00102030 becomes the bytes 0x10, 0x20, 0x30; the top byte is dropped.
      uint32_t p = image.at(x, y);
      row[x * 3 + 0] = static_cast<png_byte>(p >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(p);
    }
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fail(error, std::string("cannot write ") + path);
    return false;
  }
  png_init_io(png, file.f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rowPointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Flushed here because the destructor ignores what fclose returns, so a late write error would
  // go unnoticed.
  return std::fflush(file.f) == 0;
}
