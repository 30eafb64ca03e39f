/*
 * Runs the skin tool through its entry function and compares exit status, standard output and
 * standard error with what each command line should give. Status 0 means the skin is sound, 1 that
 * the command failed with these files, 2 that the command line itself is wrong. In the fixture
 * tests the bitmaps are laid down first, then a skin.xml is written over the previous one, then
 * the tool runs on that folder, so a run must follow the write it is meant to see. The remaining
 * tests cover the message collector, JSON escaping and the starter skin, and need no prepared
 * skin.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/files.h"
#include "platform/message_box.h"
#include "tests/skin_editor/editor_fixture.h"
#include "tests/support/golden_png.h"
#include "tools/skin/diagnostics.h"
#include "tools/skin/skin_tool.h"
#include "tests/support/tool_run.h"

namespace {

using Result = testtool::ToolRun;

// The list starts with the command word; no program name goes in front of it.
Result runTool(const std::vector<std::string>& args) { return testtool::run(skintool::run, args); }

// A plug-in folder with a skin "blues" holding the fixture bitmaps.
class SkinTool : public ::testing::Test {
 protected:
  // Runs before each test, so a skin.xml can name small.bmp, strip.bmp, switch.bmp or onoff.bmp
  // without creating them. It writes no skin.xml; that is left to the test.
  void SetUp() override { skintest::writeFixtureBitmaps(folder.skinFolder("blues")); }
  // The path ends in a separator: tests append a bare file name to it.
  std::string skin() const { return folder.skinFolder("blues"); }
  void write(const std::string& objects) const { folder.writeSkin("<GUI>" + objects + "</GUI>", "blues"); }

  skintest::PluginFolder folder{"skin_tool"};
};

TEST_F(SkinTool, CheckListsViewsAsJson) {
  write(R"(<background filename="small.bmp"/>
           <knob x="1.5" y="2" w="20" h="20" id="12"/>
           <speaker x="30" y="0" w="30" h="30" id="50"/>)");
  const Result r = runTool({"check", skin(), "--json"});
  EXPECT_EQ(r.status, 0);
  // The whole output is compared, so a new key, another order or a lost final newline fails here.
  // Rectangles are left, top, right, bottom in whole pixels: x 1.5 with width 20 gives 1 and 21.
  // The size is that of the background, which is not listed as a view.
  EXPECT_EQ(r.out,
            "{\"size\":[64,48],\"messages\":[],\"notes\":[],\"views\":["
            "{\"class\":\"CKnob\",\"tag\":12,\"rect\":[1,2,21,22],\"value\":0},"
            "{\"class\":\"SpeakerView\",\"tag\":50,\"rect\":[30,0,60,30],\"value\":0}]}\n");
}

TEST_F(SkinTool, CheckReportsMessagesInOrder) {
  write(R"(<knob x="0" y="0" w="9" h="9" id="1"/>
           <background filename="small.bmp"/>
           <knob x="0" y="0" w="9" h="9"/>
           <vswitch x="0" y="0" id="2" entries="3" bitmap_handle="switch.bmp"/>)");
  const Result r = runTool({"check", skin(), "--json"});
  EXPECT_EQ(r.status, 1);
  // The pattern runs from the opening bracket of the list to its closing one, so it also proves
  // that there are exactly two messages and that they keep the order of the file.
  EXPECT_NE(r.out.find("\"messages\":["
                       "{\"title\":\"Skin Error\",\"text\":\"Object knob comes before the background and was skipped\","
                       "\"object\":1,\"line\":1,\"element\":\"<knob x=\\\"0\\\" y=\\\"0\\\" w=\\\"9\\\" h=\\\"9\\\" id=\\\"1\\\">\"},"
                       "{\"title\":\"Skin Error\",\"text\":\"Missing tag id for object knob\",\"object\":3,\"line\":3,""\"element\":\"<knob x=\\\"0\\\" y=\\\"0\\\" w=\\\"9\\\" h=\\\"9\\\">\"}]"),
            std::string::npos)
      << r.out;
  // An object that fails does not end the load: the switch after both faulty knobs still becomes a
  // view.
  EXPECT_NE(r.out.find("\"class\":\"CVerticalSwitch\",\"tag\":2"), std::string::npos);

  // The same skin without --json: the status must not depend on the output format, and the title
  // moves into brackets before the text.
  const Result text = runTool({"check", skin()});
  EXPECT_EQ(text.status, 1);
  EXPECT_NE(text.out.find("message [Skin Error] Missing tag id for object knob\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("CVerticalSwitch"), std::string::npos);
}

TEST_F(SkinTool, LoadsTheFolderItIsGivenWhateverIsStored) {
  write(R"(<background filename="small.bmp"/>)");
  // The default skin of the plug-in folder is broken; the tool ignores it.
  folder.writeSkin("<NOTGUI/>");
  EXPECT_EQ(runTool({"check", skin()}).status, 0);
}

TEST_F(SkinTool, UnloadableSkinsAndBadArguments) {
  // Written directly because write() would wrap the text in a <GUI> root, and the missing root is
  // the point here.
  folder.writeSkin("<NOTGUI/>", "blues");
  // A skin that does not load is a failure with these files; a command
  // line that can never work is the other status.
  const Result broken = runTool({"check", skin(), "--json"});
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.out.find("<GUI> node missing"), std::string::npos);
  // A folder that does not exist counts as a failure with these files, since the same command line
  // would work once the folder is there.
  EXPECT_EQ(runTool({"check", folder.path() + "nothing"}).status, 1);
  // From here on no skin could help: no folder, an unknown option, render without its output file,
  // an unknown command.
  EXPECT_EQ(runTool({"check"}).status, 2);
  EXPECT_EQ(runTool({"check", skin(), "--yaml"}).status, 2);
  EXPECT_EQ(runTool({"render", skin()}).status, 2);
  EXPECT_EQ(runTool({"paint", skin()}).status, 2);
}

// What the load itself says little or nothing about, the tool locates: the
// object and line a message came from, elements and bitmaps passed over in
// silence, and the real cause where a file does not read. Notes that mean
// the skin will not look as written make the status 1.
TEST_F(SkinTool, CheckTellsWhereTheFaultIs) {
  // These are 12 bytes, the number the "too short" note must report.
  skintest::writeText(skin() + "text.bmp", "not a bitmap");
  // Only the 8-byte signature is genuine; the 40 filler bytes are no PNG data. The tool must
  // therefore recognise the file by its signature alone.
  skintest::writeText(skin() + "photo.bmp", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, 'x'));
  std::vector<char> small;
  ASSERT_TRUE(platform::readWholeFile(skin() + "small.bmp", small, 1u << 20));
  // Half the file keeps the header, with its true size, but not all the pixels, which leads to the
  // "cut short" note instead of the "too short" one.
  skintest::writeText(skin() + "cut.bmp", std::string(small.data(), small.size() / 2));
  // A header that claims 20000 x 10 pixels.
  std::string huge(small.data(), 54);
  // Bytes 18 and 19 are the low half of the little-endian width: 20000 is 0x4E20, stored as 0x20,
  // 0x4E. The height is left as small.bmp has it, so the note speaks of 20000 x 48. The file has
  // no pixels at all, so the size limit has to be reported ahead of the missing data.
  huge[18] = static_cast<char>(20000 & 0xFF);
  huge[19] = static_cast<char>(20000 >> 8);
  skintest::writeText(skin() + "huge.bmp", huge);
  const std::string xml = skin() + "skin.xml";
  struct Case {
    const char* name;
    // Complete text, root element included, so that a case can damage the root or what stands
    // before it.
    std::string file;  // the whole skin.xml
    int status;
    // Searched for as a part of the output; a case can therefore give only the fragment that
    // matters to it.
    std::string expected;
  };
  const std::string background = "<GUI>\n<background filename=\"small.bmp\"/>\n";
  const auto onoff = [&](const char* bitmap) {
    return background + "<onoff x=\"0\" y=\"0\" id=\"1\" bitmap_handle=\"" + bitmap + "\"/>\n</GUI>";
  };
  std::string nested = "<GUI>\n";
  for (int i = 0; i < 300; ++i) nested += "<a>";
  for (int i = 0; i < 300; ++i) nested += "</a>";
  nested += "\n</GUI>";
  // Only the strip that fits expects status 0. The strip is 1600 high: frames of 40 divide it into
  // 40, while frames of 30 give 53 with 10 rows left over. The UTF-16 case passes its length, 14
  // bytes, because the text holds zero bytes that would otherwise end it. In the numbered
  // constants THRESHOLD is 0 and "RAT IO" should have taken 1; as it fails, GAIN becomes 1 instead
  // of 2 and its knob controls the wrong parameter.
  const Case cases[] = {
      {"bad expression", background + "<knob x=\"0\" y=\"0\" w=\"9\" h=\"9\" id=\"1 +\"/>\n</GUI>", 1,
       "message [Skin Error] Error calculating value of tag id for object knob\n"
       "  at object 2, line 3, of " + xml + ": <knob x=\"0\" y=\"0\" w=\"9\" h=\"9\" id=\"1 +\">\n"},
      {"numbered in the file", background + "<CONSTANTS>A = 1</CONSTANTS>\n<knob x=\"0\" y=\"0\" w=\"9\" h=\"9\"/>\n</GUI>",
       1, "  at object 3, line 4, of "},
      {"unknown element", background + "<knbo x=\"0\" y=\"0\" id=\"1\"/>\n</GUI>", 1,
       "note: object 2 <knbo> (line 3) is no object type of the skin and was skipped\n"},
      {"missing bitmap", onoff("Gone.BMP"), 1,
       "note: object 2 <onoff> (line 3): bitmap 'Gone.BMP' is missing: there is no file " + skin() + "Gone.BMP\n"},
      {"not a bitmap", onoff("text.bmp"), 1,
       "note: object 2 <onoff> (line 3): bitmap 'text.bmp' is too short to be a bitmap (12 bytes): " + skin() + "text.bmp\n"},
      {"a PNG under a bitmap's name", onoff("photo.bmp"), 1,
       "bitmap 'photo.bmp' is a PNG file under a bitmap's name: save it as a Windows bitmap (BMP): "},
      {"a cut-off bitmap", onoff("cut.bmp"), 1, "bitmap 'cut.bmp' is cut short: its pixels need "},
      {"a size beyond the limits", onoff("huge.bmp"), 1,
       "bitmap 'huge.bmp' claims 20000 x 48 pixels, beyond the limits (16384 a side, 64 M pixels"},
      {"bitmap outside", onoff("..\\x.bmp"), 1, "bitmap '..\\x.bmp' lies outside the skin folder and is not read\n"},
      {"element left open", "<GUI>\n<background filename=\"small.bmp\">\n<knob x=\"0\"/>\n</GUI>\n", 1,
       "message [Missing file] " + xml + "\nmessage [Missing file] " + xml + "\nnote: " + xml +
           ": line 4: </GUI> does not close <background>, which is open here\n"},
      {"root never closed", "<GUI>\n<background filename=\"small.bmp\"/>\n", 1,
       "note: " + xml + ": line 3: the file ends before <GUI> is closed (a truncated file, or a closing tag missing)\n"},
      {"quote missing", "<GUI>\n<background filename=\"small.bmp\"/>\n<knob x=\"0/>\n</GUI>\n", 1,
       ": line 3: an attribute of <knob> has no value in double quotes\n"},
      {"nested too deep", nested, 1, ": line 2: elements are nested deeper than 256 levels\n"},
      {"an XML declaration", "<?xml version=\"1.0\"?>\n<GUI><background filename=\"small.bmp\"/></GUI>", 1,
       "note: " + xml + ": line 1: the format takes no declaration or comment before the root element; remove this line\n"},
      {"a leading comment", "\n<!-- my skin -->\n<GUI><background filename=\"small.bmp\"/></GUI>", 1,
       "note: " + xml + ": line 2: the format takes no declaration or comment before the root element; remove this line\n"},
      {"a comment inside", "<GUI>\n<background filename=\"small.bmp\"/>\n<!-- knobs -->\n</GUI>", 1,
       "note: " + xml + ": line 3: the format takes no comments; remove this one\n"},
      {"UTF-16", std::string("\xFF\xFE<\0G\0U\0I\0/\0>\0", 14), 1,
       "note: " + xml + ": line 1: the file is saved as UTF-16; save it as UTF-8 or an 8-bit code page\n"},
      {"strip of another size", background + "<knob x=\"0\" y=\"0\" w=\"20\" h=\"30\" id=\"1\" stackbmp=\"yes\" bitmap_handle=\"strip.bmp\"/>\n</GUI>",
       1, "note: the CAnimKnob with tag 1 (rect 0 0 20 30) has a 30 x 1600 strip: frames 20 wide and 30 high need a "
          "width of 20 and a height that is a multiple of 30 (it shows 53 frames)\n"},
      {"strip that fits", background + "<knob x=\"0\" y=\"0\" w=\"30\" h=\"40\" id=\"1\" stackbmp=\"yes\" bitmap_handle=\"strip.bmp\"/>\n</GUI>",
       0, "size 64 x 48\nCAnimKnob"},
      {"constants", "<GUI>\n<constants>\nA = 1; B = 2\nC = B + 1, D = 2 3\nE\n</constants>\n<background filename=\"small.bmp\"/>\n</GUI>",
       1,
       "message [---] Expression parser error\n  at object 1, line 2, of " + xml + ": <constants>\n"
       "note: object 1 <constants> (line 3): the statement \"A = 1; B = 2\" ends at \"; B = 2\", which is ignored\n"
       "note: object 1 <constants> (line 4): the statement \"C = B + 1\" cannot be evaluated: B not defined before it\n"
       "note: object 1 <constants> (line 4): the statement \"D = 2 3\" ends at \"3\", which is ignored\n"},
      {"a numbered constant that fails", background +
           "<CONSTANTS>\nTHRESHOLD = 0\nRAT IO\nGAIN\n</CONSTANTS>\n<knob x=\"0\" y=\"0\" w=\"9\" h=\"9\" id=\"GAIN\"/>\n"
           "<knob x=\"0\" y=\"0\" w=\"9\" h=\"9\" id=\"THRESHOLD\"/>\n</GUI>",
       1,
       "note: object 2 <CONSTANTS> (line 5): the statement \"RAT IO\" is no constant name (a statement without \"=\" "
       "names one constant, which takes the next number)\n"
       "note: object 3 <knob> (line 8): its id \"GAIN\" is 1, where the numbering as written gives 2: a numbered "
       "CONSTANTS statement before it failed (line 5), so every numbered constant after that one is one lower: it "
       "controls Comp.Ratio instead of Comp.Gain\n"
       "CKnob"},
      {"byte order mark", "\xEF\xBB\xBF<GUI><background filename=\"small.bmp\"/></GUI>", 1,
       "note: " + xml + ": line 1: the file starts with a UTF-8 byte order mark, which the format does not take: save it without one\n"},
      {"text first", "\n\nskin\n<GUI><background filename=\"small.bmp\"/></GUI>", 1,
       "note: " + xml + ": line 3: text before the first element\n"},
      {"wrong root", "<GIU>\n<background filename=\"small.bmp\"/>\n</GIU>\n", 1,
       "note: " + xml + ": line 1: the first element is <GIU>; a skin file holds one <GUI> element with the objects inside\n"},
#ifndef _WIN32
      {"a background in another case", "<GUI>\n<background filename=\"Small.bmp\"/>\n</GUI>", 1,
       "note: object 1 <background> (line 2): bitmap 'Small.bmp' is missing: there is no file " + skin() +
           "Small.bmp (there is 'small.bmp': names of files must match in case here)\n"},
#endif
  };
  // Every case overwrites the same skin.xml, while the damaged bitmaps made above stay in the
  // folder for all of them. The checks do not stop the test, so one run shows each failing case by
  // name.
  for (const Case& c : cases) {
    folder.writeSkin(c.file, "blues");
    const Result r = runTool({"check", skin()});
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.name << "\n" << r.out;
  }
#ifndef _WIN32
  // A FIFO hung the tool (and the plug-in) and was then called missing.
  ASSERT_EQ(mkfifo((skin() + "pipe.bmp").c_str(), 0600), 0);
  folder.writeSkin(onoff("pipe.bmp"), "blues");
  // Nothing ever writes to the pipe, and an ordinary open for reading waits for a writer. The run
  // can come back only if the tool looks at the kind of file before it reads.
  const Result pipe = runTool({"check", skin()});
  EXPECT_EQ(pipe.status, 1);
  EXPECT_NE(pipe.out.find("bitmap 'pipe.bmp' is not a regular file: " + skin() + "pipe.bmp\n"), std::string::npos)
      << pipe.out;
  // mkfifo fails on a path that exists, so the regular skin.xml has to go first.
  std::remove(xml.c_str());
  ASSERT_EQ(mkfifo(xml.c_str(), 0600), 0);
  const Result pipeXml = runTool({"check", skin()});
  EXPECT_EQ(pipeXml.status, 1);
  EXPECT_NE(pipeXml.out.find("note: " + xml + " is not a regular file\n"), std::string::npos) << pipeXml.out;
  // The pipe must be gone before the next skin is written: opening it for writing would wait for a
  // reader.
  std::remove(xml.c_str());
#endif

  // Each note once, however many passes and objects met it.
  folder.writeSkin(background + "<onoff x=\"0\" y=\"0\" id=\"1\" bitmap_handle=\"text.bmp\"/>"
                                "<onoff x=\"0\" y=\"0\" id=\"2\" bitmap_handle=\"text.bmp\"/>\n</GUI>",
                   "blues");
  const Result once = runTool({"check", skin()});
  // The first and the last match coincide only if there is no second note, although two objects
  // name the same bad bitmap.
  EXPECT_EQ(once.out.find("note:"), once.out.rfind("note:")) << once.out;

  // A sound skin has neither places nor notes.
  write(R"(<background filename="small.bmp"/><onoff x="0" y="0" id="1" bitmap_handle="onoff.bmp"/>)");
  // Status 0 alone would not prove this, since a note that does not affect the look leaves the
  // status alone.
  const Result sound = runTool({"check", skin()});
  EXPECT_EQ(sound.status, 0);
  EXPECT_EQ(sound.out.find("note:"), std::string::npos) << sound.out;

  // --json carries the notes and the places.
  write(R"(<background filename="small.bmp"/><knob x="0" y="0" w="9" h="9"/><onoff x="0" y="0" id="1" bitmap_handle="gone.bmp"/>)");
  const Result json = runTool({"check", skin(), "--json"});
  EXPECT_EQ(json.status, 1);
  EXPECT_NE(json.out.find("\"notes\":[{\"kind\":\"bitmap\",\"text\":\"bitmap 'gone.bmp' is missing: there is no file "),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"object\":3,\"line\":1,\"element\":\"<onoff x=\\\"0\\\" y=\\\"0\\\" id=\\\"1\\\" "
                          "bitmap_handle=\\\"gone.bmp\\\">\",\"changesLook\":true}"),
            std::string::npos)
      << json.out;

  // render tells the place on standard error too, each note once.
  const Result render = runTool({"render", skin(), "-o", folder.path() + "where.png"});
  // The place follows its message on an indented line of its own, as in the text output of check.
  EXPECT_NE(render.err.find("Missing tag id for object knob\n  at object 2, line 1, of "), std::string::npos) << render.err;
  const std::string note = "note: object 3 <onoff> (line 1): bitmap 'gone.bmp' is missing";
  EXPECT_NE(render.err.find(note), std::string::npos) << render.err;
  EXPECT_EQ(render.err.find(note), render.err.rfind(note)) << render.err;
  write(R"(<background filename="small.bmp"/><onoff x="0" y="0" id="1" bitmap_handle="gone.bmp"/>)");
  // With the missing bitmap as the only fault, render still succeeds and reports the note, whereas
  // check gives status 1 for such a skin.
  const Result quiet = runTool({"render", skin(), "-o", folder.path() + "where.png"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err.find("note:"), quiet.err.rfind("note:")) << quiet.err;
  std::remove((folder.path() + "where.png").c_str());
}

// A folder that is no skin folder, and a wizard source looked for where the
// author did not expect it (from the plug-in folder).
TEST_F(SkinTool, CheckSaysWhereItLooked) {
  // The literal is raw, so the source holds a single backslash. The note must quote it as written,
  // but show the path it looked at with the separator of the platform.
  write(R"(<background filename="small.bmp"/>
           <wizard x="0" y="0" w="40" h="10" source="nowhere\presets.xml"/>)");
  const Result wizard = runTool({"check", skin()});
  const std::string expected = std::string("note: object 2 <wizard> (line 2): source 'nowhere\\presets.xml' is looked for from ") +
                               "the plug-in folder: there is no file " + folder.path() + "nowhere" +
                               platform::pathSeparator() + "presets.xml\n";
  EXPECT_NE(wizard.out.find(expected), std::string::npos) << wizard.out;

  // A source that is there but not well formed: where it stops.
  skintest::writeText(folder.path() + "broken.xml", "<settings>\n<PRESET name=\"a\">\n</settings>\n");
  write(R"(<background filename="small.bmp"/>
           <wizard x="0" y="0" w="40" h="10" source="broken.xml"/>)");
  const Result broken = runTool({"check", skin()});
  EXPECT_NE(broken.out.find("message [Skin error] Error reading wizard file\n  at object 2, line 2, of "), std::string::npos)
      << broken.out;
  EXPECT_NE(broken.out.find("note: object 2 <wizard> (line 2): source 'broken.xml' cannot be read: " + folder.path() +
                            "broken.xml: line 3: </settings> does not close <PRESET>, which is open here\n"),
            std::string::npos)
      << broken.out;

  // The plug-in folder is one level too high: the tool must name the skin folders found there, so
  // that the user can pick one.
  const Result plugin = runTool({"check", folder.path()});
  EXPECT_EQ(plugin.status, 1);
  EXPECT_NE(plugin.out.find("note: there is no file "), std::string::npos) << plugin.out;
  EXPECT_NE(plugin.out.find(" holds the skin folders "), std::string::npos) << plugin.out;
  EXPECT_NE(plugin.out.find("blues"), std::string::npos) << plugin.out;

  // The opposite slip, one level too deep: the path of skin.xml itself instead of its folder.
  const Result file = runTool({"check", skin() + "skin.xml"});
  EXPECT_EQ(file.status, 1);
  EXPECT_NE(file.out.find("skin.xml is a file: give the skin folder that holds skin.xml\n"), std::string::npos)
      << file.out;
}

TEST_F(SkinTool, WrongArgumentsSayWhatIsWrong) {
  // A sound skin, so that each failure below comes from the arguments and not from the files.
  write(R"(<background filename="small.bmp"/>)");
  const std::string png = folder.path() + "args.png";
  struct Case {
    std::vector<std::string> args;
    std::string message;
    // The default covers command lines that are wrong for any skin, and cases that depend on the
    // skin or the plug-in override it with 1.
    int status = 2;  // 1: what fails with this skin
  };
  // The border between the two statuses shows in --set: tone=1.5 is outside 0 to 1 and gives 2,
  // but index 11, one past the last parameter, gives 1. Likewise --about -1 is no valid number and
  // gives 2, while --about 0 is valid and fails with 1 only because this skin has no about box.
  const Case cases[] = {
      {{"paint", skin()}, "tonmark-skin: unknown command 'paint'\nusage:"},
      {{"check"}, "check needs a SKIN_FOLDER"},
      {{"check", skin(), "--yaml"}, "check takes only --json, not '--yaml'"},
      {{"render", skin()}, "render needs -o FILE.png"},
      {{"render", skin(), "-o"}, "-o needs a value"},
      {{"render", skin(), "-o", png, "--json"}, "render does not take '--json'"},
      {{"render", skin(), "-o", png, "--mouse", "3"}, "--mouse takes X,Y, not '3'"},
      {{"render", skin(), "-o", png, "--about", "-1"}, "--about takes a number from 0, not '-1'"},
      {{"render", skin(), "-o", png, "--click", "3;4"}, "--click takes X,Y, not '3;4'"},
      {{"render", skin(), "-o", png, "--click"}, "--click needs a value"},
      {{"render", skin(), "-o", png, "--open", "x"}, "--open takes X,Y, not 'x'"},
      {{"render", skin(), "-o", png, "--choose", "-1"}, "--choose takes an entry number from 0 (N,M for an entry of a sub-menu), not '-1'"},
      {{"render", skin(), "-o", png, "--choose", "2,"}, "--choose takes an entry number from 0"},
      {{"render", skin(), "-o", png, "--set", "tone"}, "--set takes NAME=VALUE, not 'tone'"},
      {{"render", skin(), "-o", png, "--set", "loudness=1"},
       "cannot set loudness=1: unknown parameter 'loudness'; give an index 0..10 or a name (any case): "
       "Comp.Thresold (threshold, ",
       1},
      {{"render", skin(), "-o", png, "--set", "11=0.5"}, "parameter index out of range; this plug-in has 0..10", 1},
      {{"render", skin(), "-o", png, "--set", "tone=1.5"}, "cannot set tone=1.5: the value must be a number from 0 to 1"},
      {{"render", skin(), "-o", png, "--set", "tone=loud"}, "cannot set tone=loud: the value must be a number"},
      {{"render", skin(), "-o", png, "--about", "0"}, "the skin has no about box 0 (it has 0)", 1},
  };
  for (const Case& c : cases) {
    const Result r = runTool(c.args);
    EXPECT_EQ(r.status, c.status) << c.message;
    // Complaints belong on standard error; the search there fails if they are printed to standard
    // output.
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // Checked once after all cases: not one of them may leave a picture behind, not even those that
  // got as far as loading the skin.
  EXPECT_FALSE(platform::fileExists(png));
}

TEST_F(SkinTool, HelpGoesToStandardOutputAndSucceeds) {
  // The first element spells out its type because the loop takes the element type of the list from
  // it; bare braces would give none. Help has to win over missing arguments: check has no folder
  // here, and render has no -o.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"check", "--help"}, {"render", skin(), "--help"}}) {
    const Result r = runTool(args);
    EXPECT_EQ(r.status, 0) << args.back();
    EXPECT_NE(r.out.find("usage: tonmark-skin check"), std::string::npos) << r.out;
    EXPECT_TRUE(r.err.empty()) << r.err;
  }
}

TEST_F(SkinTool, RenderWritesTheEditorWithValuesAndHint) {
  // The knob covers columns 17 to 46 and rows 4 to 43, so the mouse position 20,20 below lies
  // inside it. The strip holds 40 frames of 40 rows.
  write(R"(<background filename="small.bmp"/>
           <knob x="17" y="4" w="30" h="40" id="9" stackbmp="yes" bitmap_handle="strip.bmp"/>)");
  const std::string png = folder.path() + "editor.png";
  const Result r = runTool({"render", skin(), "-o", png, "--set", "size=0.5", "--mouse", "20,20"});
  EXPECT_EQ(r.status, 0) << r.err;
  PixelBuffer image;
  // Stops the test on failure, since the size and pixel checks need a decoded picture.
  ASSERT_TRUE(readPngFile(png, image));
  EXPECT_EQ(image.width, 64);
  EXPECT_EQ(image.height, 48);
  // Frame 20 of the strip: its bar reaches 20 pixels up from the bottom of
  // the knob.
  EXPECT_EQ(image.at(30, 43), 0xFFC000u);
  // The bar fills rows 24 to 43, so row 23 is the first one above it. Together with the check on
  // row 43 this pins the frame down from both sides.
  EXPECT_EQ(image.at(30, 4 + 40 - 21), 0x303030u);

  // Index 9 is the parameter that was called "size" above. The picture is written over the earlier
  // one and read again.
  const Result byIndex = runTool({"render", skin(), "-o", png, "--set", "9=1"});
  EXPECT_EQ(byIndex.status, 0);
  ASSERT_TRUE(readPngFile(png, image));
  // Row 5 is filled only if the bar is at least 39 rows high, rows 5 to 43, as in the last frame,
  // number 39.
  EXPECT_EQ(image.at(30, 5), 0xFFC000u);

  EXPECT_EQ(runTool({"render", skin(), "-o", png, "--set", "Loudness=1"}).status, 1);
  // The words people type.
  EXPECT_EQ(runTool({"render", skin(), "-o", png, "--set", "speaker=1"}).status, 0);
  // The index is valid but the value is no number, so this is a wrong command line and not a
  // failure with the skin.
  EXPECT_EQ(runTool({"render", skin(), "-o", png, "--set", "9=x"}).status, 2);
  EXPECT_EQ(runTool({"render", skin(), "-o", png, "--mouse", "20"}).status, 2);
}

// The diagnostics collect while they live and then hand the messages back
// to the sink set before them (in the tool, the X11 dialog), also when
// they nest (the preview's off-screen load inside its editor's life).
TEST(SkinToolDiagnostics, PutBackTheSinkSetBeforeThem) {
  // Declared before the sink that writes into it through a bare pointer, so it is destroyed after
  // that sink.
  std::vector<std::string> before;
  // The lambda captures nothing, which lets it serve as a plain function pointer; the vector
  // reaches it through the user pointer instead.
  platform::ScopedMessageSink outer(
      [](void* user, const char*, const char* text) { static_cast<std::vector<std::string>*>(user)->push_back(text); },
      &before);
  {
    skintool::Diagnostics d;
    platform::showMessage("T", "first");
    {
      skintool::Diagnostics inner;
      platform::showMessage("T", "inner");
      // The inner collector sees only what is shown during its own life, not the message before
      // it.
      ASSERT_EQ(inner.messages.size(), 1u);
    }
    // Reaches d only because the inner collector made d the current sink again when its block
    // ended.
    platform::showMessage("T", "second");
    // Two, not three: the nested collector kept its message and did not pass it outwards.
    ASSERT_EQ(d.messages.size(), 2u);
    EXPECT_EQ(d.messages[0].text, "first");
    EXPECT_EQ(d.messages[1].text, "second");
  }
  platform::showMessage("T", "after");
  // Messages taken by a collector never arrive here, neither while it lives nor when it ends; only
  // the one shown afterwards does.
  EXPECT_EQ(before, std::vector<std::string>{"after"});
}

TEST(SkinToolText, JsonStringsAreEscaped) {
  EXPECT_EQ(skintool::jsonString("a\"b\\c\nd\te\x01"), "\"a\\\"b\\\\c\\nd\\te\\u0001\"");
  // UTF-8 passes through; bytes that are no UTF-8 (an 8-bit code page, a
  // cut-off or overlong sequence, a surrogate) read as Latin-1, so the JSON
  // stays valid.
  const std::pair<std::string, std::string> cases[] = {
      {"Cr\xC3\xA8me \xE2\x82\xAC \xF0\x9F\x8E\xB8", "\"Cr\xC3\xA8me \xE2\x82\xAC \xF0\x9F\x8E\xB8\""},
      {"Cr\xE8me", "\"Cr\\u00e8me\""},
      {"\xC3", "\"\\u00c3\""},
      {"\xC0\xAF", "\"\\u00c0\\u00af\""},
      {"\xED\xA0\x80", "\"\\u00ed\\u00a0\\u0080\""},
      {"\xF4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},
  };
  // Each byte of a bad sequence is escaped on its own: ED A0 80 would decode to the surrogate
  // U+D800 and becomes three escapes, and F4 90 80 80 would be U+110000, past the last code point,
  // and becomes four.
  for (const auto& [text, json] : cases) EXPECT_EQ(skintool::jsonString(text), json);
}

}  // namespace

namespace {

// The starter skin: a folder check passes without a message or a note,
// rendered as its golden picture; new never writes over a folder in use.
TEST(SkinToolNew, WritesASkinThatChecksCleanAndRendersAsItsPicture) {
  skintest::PluginFolder plugin{"skin_tool_new"};
  const std::string skin = plugin.path() + "starter";
  const Result made = runTool({"new", skin});
  // Everything after this works on the files that new has written, so the test stops if it failed.
  ASSERT_EQ(made.status, 0) << made.err;
  for (const char* file : {"skin.xml", "README.txt", "wizard.xml", "panel.bmp", "knob.bmp"}) {
    EXPECT_TRUE(platform::fileExists(skin + "/" + file)) << file;
  }
  const Result check = runTool({"check", skin});
  EXPECT_EQ(check.status, 0) << check.out;
  // Messages and notes are searched for separately from the status, because some notes leave it at
  // 0.
  EXPECT_EQ(check.out.find("message ["), std::string::npos) << check.out;
  EXPECT_EQ(check.out.find("note:"), std::string::npos) << check.out;
  for (const char* view : {"CAnimKnob", "COnOffButton", "CSlider", "CVerticalSwitch", "CHorizontalSwitch",
                           "COptionMenu", "AutoValueDisplay"}) {
    EXPECT_NE(check.out.find(view), std::string::npos) << view << "\n" << check.out;
  }
  // The wizard file is found: its presets are listed.
  EXPECT_NE(check.out.find("\"Crunch\""), std::string::npos) << check.out;
  // Every parameter has a control.
  for (int id = 0; id <= 10; ++id) {
    // The spaces around the number keep tag 1 from being found in tag 10.
    EXPECT_NE(check.out.find(" tag " + std::to_string(id) + " "), std::string::npos) << id << "\n" << check.out;
  }

  // The picture goes beside the skin folder, not into it, so the folder holds only what new wrote.
  const std::string png = plugin.path() + "starter.png";
  const Result render = runTool({"render", skin, "-o", png});
  ASSERT_EQ(render.status, 0) << render.err;
  PixelBuffer image;
  ASSERT_TRUE(readPngFile(png, image));
  EXPECT_TRUE(matchesGoldenPng(image, std::string(TONMARK_TEST_DATA_DIR) + "/golden/starter_skin.png"));

  // A folder with something in it is left alone.
  const Result again = runTool({"new", skin});
  // An occupied folder is a failure with these files, hence 1; the two calls below are wrong
  // command lines, hence 2.
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("not an empty folder"), std::string::npos) << again.err;
  EXPECT_EQ(runTool({"new"}).status, 2);
  // The folder with "2" added has not been made, so the surplus argument is the only thing to
  // object to.
  EXPECT_EQ(runTool({"new", skin + "2", "extra"}).status, 2);
}

}  // namespace
