// Without a window system of our own for programs: no top-level window.
#include "gui/top_level_window.h"

std::unique_ptr<TopLevelWindow> TopLevelWindow::create(const std::string& title, const std::string& className,
                                                       int32_t width, int32_t height) {
  (void)title;
  (void)className;
  (void)width;
  (void)height;
  return nullptr;
}
