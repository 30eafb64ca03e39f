// The plug-in module as a host sees it: it has an editor, reports the
// default skin's size, and opens, idles and closes it through the
// dispatcher (without a window the editor draws off-screen).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/settings.h"
#include "tests/support/vst_host.h"
#include "tests/support/scratch.h"

namespace {

TEST(ModuleEditor, HasAnEditorSizedByTheDefaultSkin) {
  // Whatever the user chose stays untouched: a store of the test's own.
  const std::string settings = testscratch::file("module_editor", "_settings");
#ifdef _WIN32
  _putenv_s("TONMARK_SETTINGS_FILE", settings.c_str());
#else
  setenv("TONMARK_SETTINGS_FILE", settings.c_str(), 1);
#endif
  testhost::PluginLibrary library;
  ASSERT_TRUE(library.load(testhost::pluginFileIn(TONMARK_PLUGIN_DIR))) << library.error();
  testhost::Effect effect(library.callMain());
  ASSERT_TRUE(effect);
  EXPECT_NE(effect.record()->flags & effFlagsHasEditor, 0);

  ERect* rect = nullptr;
  EXPECT_EQ(effect.dispatch(effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->top, 0);
  EXPECT_EQ(rect->left, 0);
  EXPECT_GT(rect->right, 0);
  EXPECT_GT(rect->bottom, 0);

  EXPECT_EQ(effect.dispatch(effEditOpen, 0, 0, nullptr), 1);
  effect.setParameter(9, 0.25f);
  effect.dispatch(effEditIdle);
  effect.dispatch(effEditClose);
  effect.dispatch(effEditIdle);
  // Opening again loads the skin again.
  EXPECT_EQ(effect.dispatch(effEditOpen, 0, 0, nullptr), 1);
  effect.dispatch(effEditIdle);
}

}  // namespace
