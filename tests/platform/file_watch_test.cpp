// The file watch: which folders a set of files is watched through, and the
// system's watch itself (inotify here, ReadDirectoryChangesW under wine):
// changes to the folder count, changes elsewhere only for the files named.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_watch.h"
#include "tests/support/scratch.h"

namespace {

// One call of foldersToWatch and its answer. The expected folders stand in the order of the
// answer, since the test compares them by position.
struct FoldersCase {
  const char* what;
  std::vector<std::string> files;
  bool caseless;
  std::vector<platform::WatchedFolder> expected;
};

// Each expected folder reads as path, names, files. A name is kept once, while files repeats the
// paths just as they were given: "/p/w.xml" listed twice makes one name but two entries in files.
TEST(FileWatch, FilesAreWatchedThroughTheirFoldersOutsideTheWatchedOne) {
  const std::string own = "/p/skin/";
  const FoldersCase cases[] = {
      {"files of the folder itself", {"/p/skin/skin.xml", "/p/skin//a.bmp", "\\p\\skin\\b.bmp"}, false, {}},
      {"one folder, a name once, the files as given",
       {"/p/w.xml", "/p/v.xml", "/p/w.xml"},
       false,
       {{"/p", {"w.xml", "v.xml"}, {"/p/w.xml", "/p/v.xml", "/p/w.xml"}}}},
      {"either separator, trailing ones ignored",
       {"/p/wiz/a.xml", "/p\\wiz\\b.xml", "/p/wiz//c.xml"},
       false,
       {{"/p/wiz", {"a.xml", "b.xml", "c.xml"}, {"/p/wiz/a.xml", "/p\\wiz\\b.xml", "/p/wiz//c.xml"}}}},
      {"a subfolder of the folder is a folder of its own",
       {"/p/skin/parts/knob.bmp"},
       false,
       {{"/p/skin/parts", {"knob.bmp"}, {"/p/skin/parts/knob.bmp"}}}},
      {"case counts where the system says so", {"/P/W.xml", "/p/w.xml"}, false,
       {{"/P", {"W.xml"}, {"/P/W.xml"}}, {"/p", {"w.xml"}, {"/p/w.xml"}}}},
      {"caseless", {"/P/W.xml", "/p/w.xml", "/P/SKIN/x.bmp"}, true,
       {{"/P", {"W.xml"}, {"/P/W.xml", "/p/w.xml"}}}},
      {"a bare name, the root, a folder", {"w.xml", "/r.xml", "/p/wiz/"}, false,
       {{".", {"w.xml"}, {"w.xml"}}, {"/", {"r.xml"}, {"/r.xml"}}}},
  };
  // The order is that of first appearance: "w.xml" gives "." before "/r.xml" gives "/", and
  // "/p/wiz/" gives nothing because no file name follows its last separator. In the caseless case
  // the first spelling, "/P" and "W.xml", stands for both, and "/P/SKIN/x.bmp" counts as lying in
  // "/p/skin/" and drops out.
  for (const FoldersCase& c : cases) {
    const auto got = platform::foldersToWatch(own, c.files, c.caseless);
    // An assertion and not an expectation, because the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(got.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].path, c.expected[i].path) << c.what;
      EXPECT_EQ(got[i].names, c.expected[i].names) << c.what;
      EXPECT_EQ(got[i].files, c.expected[i].files) << c.what;
    }
  }
  // The whole name has to match, so "Wiz.xml~" is refused even when case is ignored.
  const platform::WatchedFolder wiz{"/p", {"Wiz.xml"}, {"/p/Wiz.xml"}};
  EXPECT_TRUE(platform::watchedName(wiz, "Wiz.xml", false));
  EXPECT_FALSE(platform::watchedName(wiz, "wiz.xml", false));
  EXPECT_TRUE(platform::watchedName(wiz, "WIZ.XML", true));
  EXPECT_FALSE(platform::watchedName(wiz, "Wiz.xml~", true));
}

// Replaces the content of the file, making it if needed, and closes it so that the change is
// complete before the caller asks the watch. A failed assertion leaves only this helper; the
// calling test goes on, marked as failed.
void write(const std::filesystem::path& file, const char* text) {
  FILE* f = std::fopen(file.string().c_str(), "wb");
  ASSERT_NE(f, nullptr) << file.string();
  std::fputs(text, f);
  std::fclose(f);
}

// How long a change may take to be seen; a watch that sees one returns at
// once. What must not count is looked for a short while only.
constexpr int kSeen = 5000;
constexpr int kUnseen = 150;

// The steps build on one another: each change that counts is taken before the next step, otherwise
// a later check for silence would see it.
TEST(FileWatch, SeesTheFolderAndOnlyTheNamedFilesElsewhere) {
  testscratch::Folder root("watch");
  const auto skin = root.dir() / "skin";
  const auto wizards = root.dir() / "wizards";
  std::filesystem::create_directories(skin);
  std::filesystem::create_directories(wizards);
  // amp.xml exists before the watch begins and later.xml does not, so both kinds of watched file
  // are covered.
  write(wizards / "amp.xml", "<settings/>");

  auto watch = platform::FolderWatch::create(skin.string());
  ASSERT_NE(watch, nullptr);
  EXPECT_FALSE(watch->takeChanges(0));
  const std::string amp = (wizards / "amp.xml").string();
  const std::string later = (wizards / "later.xml").string();
  const std::string nowhere = (root.dir() / "gone" / "x.xml").string();
  const std::string own = (skin / "wizard.xml").string();
  // The answer lists the files that cannot be watched. Only nowhere is among them, as its folder
  // "gone" does not exist; later.xml is missing too, but its folder is there.
  EXPECT_EQ(watch->watchFiles({amp, later, nowhere, own}), std::vector<std::string>{nowhere});

  write(skin / "skin.xml", "<GUI/>");
  EXPECT_TRUE(watch->takeChanges(kSeen)) << "a file of the folder";
  // Writing one file can raise several system events. The call before has to take them together,
  // or this one would still find some.
  EXPECT_FALSE(watch->takeChanges(0)) << "changes are taken once";

  write(wizards / "other.xml", "<settings/>");
  EXPECT_FALSE(watch->takeChanges(kUnseen)) << "a file beside a watched one";

  write(wizards / "amp.xml", "<settings></settings>");
  EXPECT_TRUE(watch->takeChanges(kSeen)) << "a watched file written";
  write(wizards / "later.xml", "<settings/>");
  EXPECT_TRUE(watch->takeChanges(kSeen)) << "a watched file made after the watch began";
  std::filesystem::remove(wizards / "amp.xml");
  EXPECT_TRUE(watch->takeChanges(kSeen)) << "a watched file removed";

  // The set is replaced: the files of the last one no longer count.
  EXPECT_TRUE(watch->watchFiles({amp}).empty());
  // The wizards folder is still watched on account of amp.xml, so only the replaced list of names
  // keeps this change from counting.
  write(wizards / "later.xml", "<settings></settings>");
  EXPECT_FALSE(watch->takeChanges(kUnseen)) << "a file no longer watched";
  write(wizards / "amp.xml", "<settings/>");
  EXPECT_TRUE(watch->takeChanges(kSeen)) << "a file still watched";

  // The folder given to create is not part of the set, so emptying the set leaves it watched.
  EXPECT_TRUE(watch->watchFiles({}).empty());
  write(wizards / "amp.xml", "<settings></settings>");
  EXPECT_FALSE(watch->takeChanges(kUnseen)) << "no files beyond the folder";
  write(skin / "skin.xml", "<GUI></GUI>");
  EXPECT_TRUE(watch->takeChanges(kSeen)) << "the folder is still watched";
}

TEST(FileWatch, AFolderThatIsNotThereCannotBeWatched) {
  testscratch::Folder root("watch");
  EXPECT_EQ(platform::FolderWatch::create((root.dir() / "missing").string()), nullptr);
}

}  // namespace
