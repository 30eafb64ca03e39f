// The installed plug-in folder, loaded by the test host from a fresh home:
// it finds its bank (the factory programs with their names) and its skin
// (the editor takes the background's size), and shows no message.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/vst_host.h"
#include "tools/bank/program_text.h"
#include "tests/support/file_text.h"

namespace {

using testfiles::readFile;

// Names are given with backslashes between folders and go through platform::nativeRelativePath
// before they are joined to the install folder.
std::string inFolder(const char* name) {
  return std::string(TONMARK_INSTALL_FOLDER) + platform::pathSeparator() + platform::nativeRelativePath(name);
}

TEST(InstallLayout, FolderHoldsLibraryBankSkinsAndWizardPresets) {
  EXPECT_TRUE(platform::fileExists(testhost::pluginFileIn(TONMARK_INSTALL_FOLDER)));
  for (const char* name : {"default.fxb", "skin\\skin.xml", "skin\\panel.bmp", "skin\\knob.bmp",
                           "skin\\presets.xml", "skin\\about.bmp", "compact\\skin.xml",
                           "compact\\faceplate.bmp"}) {
    EXPECT_TRUE(platform::fileExists(inFolder(name))) << name;
  }
}

TEST(InstallLayout, HostFindsTheBankAndTheSkinWithoutAMessage) {
  testhost::PluginLibrary library;
  ASSERT_TRUE(library.load(testhost::pluginFileIn(TONMARK_INSTALL_FOLDER))) << library.error();
  {
    // The inner block destroys the effect while the library is still loaded, and before the
    // messages are read at the end.
    testhost::Effect effect(library.callMain());
    ASSERT_TRUE(effect);

    std::vector<bank::Program> programs;
    std::string error;
    ASSERT_TRUE(bank::parsePrograms(readFile(TONMARK_RESOURCES_DIR "/presets/factory.txt"), programs, error));
    for (int p = 0; p < 16; ++p) {
      EXPECT_EQ(effect.text(effGetProgramNameIndexed, p, 0), programs[p].name) << p;
    }
    // Program 0 has to be the current one here, as nothing has selected another. The value is
    // compared exactly, without a tolerance.
    EXPECT_EQ(effect.getParameter(10), programs[0].values[10]);

#ifdef TONMARK_HAS_AMPEDITOR
    // Builds the number from the highest byte down: the bytes 80 02 00 00 (hex) give 0, 0, 2 and
    // then 2 * 256 + 128 = 640. The cast to unsigned char keeps a byte such as 0x80 from being
    // sign-extended over the higher bits.
    const auto le32 = [](const std::string& d, std::size_t at) {
      std::uint32_t v = 0;
      for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(d[at + i]);
      return v;
    };
    ASSERT_TRUE(effect.record()->flags & effFlagsHasEditor);
    ERect* rect = nullptr;
    ASSERT_NE(effect.dispatch(effEditGetRect, 0, 0, &rect), 0);
    ASSERT_NE(rect, nullptr);
    const std::string panel = readFile(inFolder("skin\\panel.bmp"));
    // A BMP header has the width at byte 18 and the height at byte 22, four bytes each, so the
    // last byte read is byte 25.
    ASSERT_GE(panel.size(), 26u);
    EXPECT_EQ(static_cast<std::uint32_t>(rect->right - rect->left), le32(panel, 18));
    EXPECT_EQ(static_cast<std::uint32_t>(rect->bottom - rect->top), le32(panel, 22));
#endif
  }
  EXPECT_EQ(readFile(TONMARK_INSTALL_MESSAGES), "");
}

}  // namespace
