// tonmark-render, run in-process through runRender: the host side against
// our plug-in and a foreign one, the settings, and the failures.

#include <gtest/gtest.h>
#ifdef TONMARK_HAVE_SNDFILE
#include <sndfile.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dynamic_library.h"
#include "plugin/amp_effect.h"
#include "tools/common/fx_files.h"
#include "tools/common/vst_host.h"
#include "tools/render/audio_file.h"
#include "tools/render/demo_riff.h"
#include "tools/render/render_app.h"
#include "tests/support/file_text.h"
#include "tests/tools/render_fixture.h"

namespace {

// Every parameter, so the result does not depend on a default bank beside
// the plug-in.
const float kSettings[AmpEffect::kNumParams] = {0.6f, 0.5f, 0.55f, 0.2f, 0.3f, 0.7f, 0.4f, 1.0f, 0.8f, 0.35f, 0.6f};

// Renders one file twice, once through runRender and once by calling AmpEffect directly, and
// demands equal samples. The comparison has no tolerance, so both sides must get the same rate,
// block size, parameter values and silent tail; a change to one side alone makes the test fail.
TEST_F(RenderTest, RenderThroughTheLibraryEqualsInProcessProcessing) {
  const int rate = 48000;
  const std::size_t frames = 9000;
  const int block = 100;  // the file's length is no multiple of it
  const std::string input = writeSignal("in.wav", rate, frames);
  std::vector<std::string> args = {input, "-o", path("out.wav"), "--plugin", kTonmark, "--block",
                                   std::to_string(block), "--tail", "0.05"};
  // Parameters go in by index, as text such as "0=0.600000", because std::to_string writes six
  // decimals. The direct run below has to use the values as they come back from this text.
  for (int i = 0; i < AmpEffect::kNumParams; ++i) {
    args.push_back("--set");
    args.push_back(std::to_string(i) + "=" + std::to_string(kSettings[i]));
  }
  const RunResult run = render(args);
  ASSERT_EQ(run.status, 0) << run.err;
  const render::AudioBuffer rendered = read(path("out.wav"));
  ASSERT_EQ(rendered.channels, 2);
  ASSERT_EQ(rendered.sampleRate, rate);
  // The tail adds 0.05 * 48000 = 2400 frames of output after the input, so 9000 + 2400 = 11400
  // frames are expected.
  const std::size_t total = frames + std::size_t(0.05 * rate);
  ASSERT_EQ(rendered.frames(), total);

  // The same through the effect's own calls, in-process.
  const render::AudioBuffer source = read(input);
  auto* effect = new AmpEffect(&vsthost::hostCallback, nullptr, {});
  // Rate, block size and all parameters are in place before resume(), so the first block is
  // already processed with the final settings.
  effect->setSampleRate(float(rate));
  effect->setBlockSize(block);
  // The round trip through text gives the effect the same float that the --set argument spells
  // out. Passing kSettings[i] directly could differ in the last bits, and the exact comparison
  // would then count mismatches.
  for (int i = 0; i < AmpEffect::kNumParams; ++i) effect->setParameter(i, std::stof(std::to_string(kSettings[i])));
  effect->resume();
  std::vector<float> in(block), left(block), right(block);
  // Both input pointers share one buffer, since the one channel of the file feeds both inputs of
  // the plug-in.
  float* inputs[2] = {in.data(), in.data()};
  float* outputs[2] = {left.data(), right.data()};
  std::size_t mismatches = 0;
  for (std::size_t pos = 0; pos < total; pos += block) {
    const std::size_t n = std::min<std::size_t>(block, total - pos);
    // From frame 9000 on the source has no more samples, and zeros are fed instead. The effect
    // rings out over them just as it does in the tool's tail.
    for (std::size_t i = 0; i < n; ++i) in[i] = pos + i < frames ? source.samples[pos + i] : 0.0f;
    effect->processReplacing(inputs, outputs, VstInt32(n));
    for (std::size_t i = 0; i < n; ++i) {
      // The rendered file is interleaved: frame k holds left at 2k and right at 2k + 1. Each
      // comparison adds 0 or 1, so a failure reports one count instead of thousands of lines.
      mismatches += rendered.samples[2 * (pos + i)] != left[i];
      mismatches += rendered.samples[2 * (pos + i) + 1] != right[i];
    }
  }
  delete effect;
  EXPECT_EQ(mismatches, 0u);

  float peak = 0;
  for (float s : rendered.samples) peak = std::max(peak, std::fabs(s));
  EXPECT_GT(peak, 0.01f) << "the comparison ran on silence";
}

// Without an input argument the tool renders the built-in riff. With no --tail given, the output
// must be as long as the riff itself.
TEST_F(RenderTest, DemoRiffIsDeterministicAndRendersByDefault) {
  const std::vector<float> riff = render::demoRiff();
  EXPECT_EQ(riff, render::demoRiff());
  // The riff is mono, so its sample count is also its frame count, and dividing by the rate gives
  // seconds.
  const double seconds = double(riff.size()) / render::kDemoSampleRate;
  EXPECT_GT(seconds, 3.0);
  EXPECT_LT(seconds, 10.0);
  float peak = 0;
  for (float s : riff) peak = std::max(peak, std::fabs(s));
  // The loudest sample has a magnitude of one half, whichever sign it has. EXPECT_FLOAT_EQ allows
  // a few units in the last place.
  EXPECT_FLOAT_EQ(peak, 0.5f);

  const RunResult run = render({"-o", path("demo.wav"), "--plugin", kTonmark, "--set", "distort=1"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("demo riff -> "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("realtime"), std::string::npos) << run.out;
  const render::AudioBuffer out = read(path("demo.wav"));
  EXPECT_EQ(out.sampleRate, render::kDemoSampleRate);
  EXPECT_EQ(out.frames(), riff.size());
}

TEST_F(RenderTest, ProgressBarOnlyWhenAskedForAndClearedAtTheEnd) {
  const std::string input = writeSignal("in.wav", 44100, 20000);
  for (bool progress : {false, true}) {
    std::ostringstream out, err;
    // runRender is called directly here because the test sets the progress flag itself. The second
    // pass writes over the out.wav of the first, which must succeed as well.
    ASSERT_EQ(render::runRender({input, "-o", path("out.wav"), "--plugin", kTonmark, "--block", "64"}, out, err,
                                progress),
              0);
    const std::string e = err.str();
    if (!progress) {
      // A successful run without the bar writes nothing at all to the error stream, not even a
      // line end.
      EXPECT_EQ(e, "");
      continue;
    }
    EXPECT_NE(e.find("rendering [####"), std::string::npos);
    EXPECT_NE(e.find("100%"), std::string::npos);
    // The last thing drawn is a blank line the summary can start on.
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e.back(), '\r');
    // The search starts right after the last "100%", four characters on. Finding nothing but
    // spaces and carriage returns there shows that the bar was painted over and the cursor put
    // back at the line start.
    EXPECT_EQ(e.find_first_not_of(" \r", e.rfind("100%") + 4), std::string::npos);
  }
}

// Bank and program files of each form reach the effect through the
// interface: --list shows the values they carry.
TEST_F(RenderTest, BanksAndPresetsOfEveryFormAreApplied) {
  // The ID in the files has to be the plug-in's own, since a bank with another ID is refused (see
  // FailuresSayWhatIsWrongAndLeaveNoFile).
  const uint32_t id = uint32_t(AmpEffect::kUniqueId);
  // Parameter-list bank: program 3 has Distort on and Boost at 0.75.
  fxfiles::FxFile paramsBank;
  paramsBank.kind = fxfiles::Kind::BankParams;
  paramsBank.fxID = id;
  paramsBank.programs.resize(16);
  for (int p = 0; p < 16; ++p) {
    // The names differ between the parameter bank, the chunk bank and the preset, so the program
    // line in the listing proves which file was loaded and not just that the values fit.
    paramsBank.programs[std::size_t(p)].name = "Bank " + std::to_string(p);
    paramsBank.programs[std::size_t(p)].values.assign(11, 0.0f);
  }
  paramsBank.programs[3].values[7] = 1.0f;
  paramsBank.programs[3].values[8] = 0.75f;

  // The same as a chunk bank, in the effect's own chunk layout.
  fxfiles::FxFile chunkBank;
  chunkBank.kind = fxfiles::Kind::BankChunk;
  chunkBank.fxID = id;
  chunkBank.numPrograms = 16;
  chunkBank.chunk.assign(AmpEffect::kBankChunkSize, 0);
  for (int p = 0; p < 16; ++p) {
    // The record starts out zeroed, so the parameters that are not set below are 0, as in the
    // parameter-list bank.
    ProgramRecord record{};
    std::snprintf(record.name, sizeof record.name, "Chunk %d", p);
    if (p == 3) {
      record.values[7] = 1.0f;
      record.values[8] = 0.75f;
    }
    // Records lie back to back: program p starts at p * kProgramChunkSize. The loop and the slice
    // taken for the preset further down rely on the same spacing.
    std::memcpy(chunkBank.chunk.data() + p * AmpEffect::kProgramChunkSize, &record, sizeof record);
  }

  fxfiles::FxFile paramsPreset;
  paramsPreset.kind = fxfiles::Kind::ProgramParams;
  paramsPreset.fxID = id;
  // This is a copy of program 3, so it brings Distort and Boost along; only the name is changed
  // afterwards.
  paramsPreset.programs = {paramsBank.programs[3]};
  paramsPreset.programs[0].name = "Preset";

  fxfiles::FxFile chunkPreset;
  chunkPreset.kind = fxfiles::Kind::ProgramChunk;
  chunkPreset.fxID = id;
  chunkPreset.programs.resize(1);
  // The half-open range from 3 to 4 times the record size is exactly the record of program 3. Its
  // name travels inside the chunk, which is why the preset is listed as "Chunk 3".
  chunkPreset.programs[0].chunk.assign(chunkBank.chunk.begin() + 3 * AmpEffect::kProgramChunkSize,
                                       chunkBank.chunk.begin() + 4 * AmpEffect::kProgramChunkSize);

  // One run of --list. An empty string in args marks the place where the path of the saved file
  // goes, and content points at one of the locals above.
  struct Case {
    const char* file;
    const fxfiles::FxFile* content;
    std::vector<std::string> args;
    const char* programLine;
  };
  // Every case has to end with Distort at 1 and Boost at 0.75, by whichever route. The --set case
  // stays on program 0, whose values are all 0 in the bank, so those two numbers can only come
  // from the arguments. The " CHUNK 3" case shows that a name matches in spite of its case and a
  // leading space.
  const Case cases[] = {
      {"params.fxb", &paramsBank, {"--bank", "", "--program", "3"}, "  3  Bank 3"},
      {"chunk.fxb", &chunkBank, {"--bank", "", "--program", "3"}, "  3  Chunk 3"},
      // Programs by name after the bank, parameters by the words people type.
      {"chunk.fxb", &chunkBank, {"--bank", "", "--program", " CHUNK 3"}, "programs (current 3)"},
      {"params.fxb", &paramsBank, {"--bank", "", "--set", "drive=1", "--set", "BOOST=0.75"}, "programs (current 0)"},
      {"params.fxp", &paramsPreset, {"--preset", ""}, "  0  Preset"},
      {"chunk.fxp", &chunkPreset, {"--preset", ""}, "  0  Chunk 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string error;
    ASSERT_TRUE(fxfiles::save(path(c.file), *c.content, error)) << error;
    std::vector<std::string> args = {"--list", "--plugin", kTonmark};
    // The path is only known once the scratch folder exists, so it is filled in here for the empty
    // placeholder.
    for (const std::string& a : c.args) args.push_back(a.empty() ? path(c.file) : a);
    const RunResult run = render(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Distort                 1.0000  ON"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Boost                   0.7500"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(c.programLine), std::string::npos) << run.out;
  }
}

TEST_F(RenderTest, AllProgramsWritesOneFileEachWithALevelTable) {
  fxfiles::FxFile bank;
  bank.kind = fxfiles::Kind::BankParams;
  bank.fxID = uint32_t(AmpEffect::kUniqueId);
  bank.programs.resize(16);
  for (int p = 0; p < 16; ++p) {
    std::string name = "P";
    name += std::to_string(p);
    bank.programs[std::size_t(p)].name = p == 1 ? std::string("Lead / Solo") : name;
    // Neighbouring programs differ in two ways: odd ones have Distort on, and Boost climbs from
    // 0/15 = 0 in program 0 to 15/15 = 1 in program 15. The comparison of the first two files at
    // the end depends on this.
    bank.programs[std::size_t(p)].values = {0.5f, 0.5f, 0.5f, 0.2f, 0.3f, 0.5f, 0.5f, p % 2 ? 1.0f : 0.0f,
                                            float(p) / 15.0f, 0.5f, 0.5f};
  }
  std::string error;
  ASSERT_TRUE(fxfiles::save(path("bank.fxb"), bank, error)) << error;
  const std::string input = writeSignal("in.wav", 44100, 4000);
  const RunResult run = render({input, "--all-programs", path("out"), "--plugin", kTonmark, "--bank", path("bank.fxb")});
  ASSERT_EQ(run.status, 0) << run.err;
  // The level table shows the name as it is in the bank; only the file name has characters
  // replaced.
  EXPECT_NE(run.out.find("Lead / Solo"), std::string::npos) << run.out;
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(dir_ / "out")) files.push_back(e.path().filename().string());
  // directory_iterator gives no fixed order. The two-digit prefix makes the order of the names the
  // order of the programs, "02" before "10", so the indices below can stand for program numbers.
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 16u);
  EXPECT_EQ(files[0], "00-P0.wav");
  // The space, the slash and the second space of "Lead / Solo" each become one underscore, hence
  // three in a row. A slash left in place would have named a subfolder.
  EXPECT_EQ(files[1], "01-Lead___Solo.wav");
  EXPECT_EQ(files[15], "15-P15.wav");
  // Each program has its own sound.
  EXPECT_NE(read(path("out/00-P0.wav")).samples, read(path("out/01-Lead___Solo.wav")).samples);
}

#ifdef TONMARK_HAVE_SNDFILE
TEST_F(RenderTest, IntegerOutputFormats) {
  const std::string input = writeSignal("in.wav", 44100, 2000);
  for (auto [bits, subtype] : {std::pair{"16", SF_FORMAT_PCM_16}, std::pair{"24", SF_FORMAT_PCM_24}}) {
    // The extension selects the container and --bits the sample width. The loop checks both
    // separately, with libsndfile itself reading the file back.
    const std::string out = path(std::string("out") + bits + ".aiff");
    const RunResult run = render({input, "-o", out, "--plugin", kTonmark, "--bits", bits});
    ASSERT_EQ(run.status, 0) << run.err;
    // libsndfile wants the format field zero when it opens a file for reading, so the struct is
    // cleared for each file.
    SF_INFO info{};
    SNDFILE* f = sf_open(out.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_AIFF);
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, subtype);
    sf_close(f);
  }
}
#endif

// Files shorter than one block, and with no frames at all, render to a file
// of the same length; the summary counts the frames and claims no speed for
// nothing.
TEST_F(RenderTest, FilesShorterThanABlock) {
  struct Case {
    std::size_t frames;
    std::string duration, realtime;
  };
  // 22 frames at 44100 Hz last about 0.0005 s, which prints as 0.00 s; the frame count is what
  // tells the two files apart. With 0 frames there is no speed to work out, and a dash stands in
  // its place.
  for (const Case& c : {Case{22, "duration  0.00 s, 22 frames (tail 0.00 s)", "x (audio seconds per second"},
                        Case{0, "duration  0.00 s, 0 frames (tail 0.00 s)", "realtime  - ("}}) {
    SCOPED_TRACE(c.frames);
    const std::string input = writeSignal("short.wav", 44100, c.frames);
    const RunResult run = render({input, "-o", path("short-out.wav"), "--plugin", kTonmark});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(c.duration), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(c.realtime), std::string::npos) << run.out;
    EXPECT_EQ(read(path("short-out.wav")).frames(), c.frames);
  }
}

// The summary says how the file's channels reach the plug-in's two inputs.
TEST_F(RenderTest, SummaryTellsHowChannelsReachTheInputs) {
  // A mono file is spread over both inputs, while from three channels on the extra ones are
  // dropped and named. The wording changes between one channel left out and a range, so both forms
  // are covered.
  const std::pair<int, std::string> cases[] = {
      {1, "channels  1 channel of the file into 2 inputs (it feeds every input)\n"},
      {2, "channels  2 channels of the file into 2 inputs\n"},
      {3, "channels  3 channels of the file into 2 inputs (channel 3 left out)\n"},
      {4, "channels  4 channels of the file into 2 inputs (channels 3 to 4 left out)\n"},
  };
  for (const auto& [channels, expected] : cases) {
    render::AudioBuffer a;
    a.channels = channels;
    // Samples are interleaved, so 300 frames need channels * 300 values. The rate is left at the
    // buffer's default, which the summary line below shows as 44100 Hz.
    a.samples.assign(std::size_t(channels) * 300, 0.25f);
    std::string error;
    ASSERT_TRUE(render::writeAudioFile(path("multi.wav"), a, 0, error)) << error;
    const RunResult run = render({path("multi.wav"), "-o", path("multi-out.wav"), "--plugin", kTonmark});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;
    // The output has two channels whatever the input had, because it follows the plug-in and not
    // the file.
    EXPECT_NE(run.out.find(", 2 channels, 44100 Hz"), std::string::npos) << run.out;
  }
  const RunResult demo = render({"-o", path("demo.wav"), "--plugin", kTonmark});
  EXPECT_NE(demo.out.find("channels  1 channel of the demo riff into 2 inputs"), std::string::npos) << demo.out;
}

TEST_F(RenderTest, FailuresSayWhatIsWrongAndLeaveNoFile) {
  const std::string input = writeSignal("in.wav", 44100, 1000);
  { std::ofstream(path("text.wav")) << "these are not samples\n"; }
  { std::ofstream(path("fake.so")) << "not a library\n"; }
  {
    // A WAV header whose format names 0 Hz.
    std::string bytes = testfiles::readFile(input);
    // In this header the sample rate is the four bytes from offset 24: 12 for RIFF and WAVE, 8 for
    // the head of the format chunk, 2 for the format and 2 for the channel count. The file's
    // length stays the same.
    bytes.replace(24, 4, std::string(4, '\0'));
    testfiles::writeFile(path("rate0.wav"), bytes);
  }
  fxfiles::FxFile other;
  other.kind = fxfiles::Kind::BankChunk;
  other.fxID = fxfiles::fourCC("zzzz");
  other.chunk.assign(2240, 0);
  std::string error;
  ASSERT_TRUE(fxfiles::save(path("other.fxb"), other, error));
  fxfiles::FxFile preset;
  preset.kind = fxfiles::Kind::ProgramParams;
  preset.fxID = uint32_t(AmpEffect::kUniqueId);
  // A single-program file that is valid in itself. It is handed to --bank below to show that the
  // kind of file is checked.
  preset.programs.resize(1);
  ASSERT_TRUE(fxfiles::save(path("one.fxp"), preset, error));

  // The status separates two kinds of failure. 2 is for a command line that is wrong in itself,
  // such as a value of 1.5 or two inputs; 1 is for what shows only against the files or the
  // plug-in, such as parameter index 11 where the last is 10.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const std::string out = path("out.wav");
  const Case cases[] = {
      {{path("missing.wav")}, 1, "cannot open input '" + path("missing.wav") + "': No such file or directory"},
      {{fs::path(input).parent_path().string()}, 1, "cannot open input '" + fs::path(input).parent_path().string() + "': it is a folder"},
      {{path("text.wav")}, 1, "cannot read '" + path("text.wav") + "'"},
      {{path("rate0.wav")}, 1, "cannot read '" + path("rate0.wav") + "': its header gives no sample rate"},
      {{input, "--set", "Loudness=0.5"}, 1,
       "--set Loudness=0.5: unknown parameter 'Loudness'; give an index 0..10 or a name (any case): "
       "Comp.Thresold (threshold, comp.threshold, "},
      {{input, "--set", "tone=1.5"}, 2, "--set tone=1.5: value outside 0..1"},
      {{input, "--set", "tone=-0.1"}, 2, "value outside 0..1"},
      {{input, "--set", "=0.5"}, 2, "--set =0.5: expected NAME=VALUE"},
      {{input, "--set", "11=0.5"}, 1, "parameter index out of range; this plug-in has 0..10"},
      {{input, "--set", "tone=loud"}, 2, "the value must be a number from 0 to 1"},
      {{input, "--bank", path("other.fxb")}, 1, "belongs to another plug-in: its ID is 'zzzz'"},
      {{input, "--bank", path("one.fxp")}, 1, "--bank takes a bank (.fxb)"},
      {{input, "--bank", path("missing.fxb")}, 1, "cannot open the bank '" + path("missing.fxb") + "': No such file"},
      {{input, "--preset", path("missing.fxp")}, 1, "cannot open the preset '" + path("missing.fxp") + "': No such file"},
      {{input, "--program", "16"}, 1, "--program 16: this plug-in has programs 0..15"},
      {{input, "--program", "metal"}, 1,
       "--program metal: 'metal' begins the names of 2 programs: 9 \"Metal Rhythm\", 10 \"Metal Lead\""},
      {{input, "--program", "Polka"}, 1, "--program Polka: no program is called 'Polka'; give a number 0..15"},
      {{input, "--program", "-1"}, 2, "--program takes a program number from 0 or a name, not '-1'"},
      {{input, "--plugin", path("fake.so")}, 1, "cannot load the plug-in '" + path("fake.so") + "'"},
      {{input, "--plugin", path("none.so")}, 1, "cannot load the plug-in"},
      {{input, "--block", "0"}, 2, "--block takes a size from 1 to 65536"},
      {{input, "--bits", "20"}, 2, "--bits takes 16, 24 or 32"},
      {{input, "--frobnicate"}, 2, "unknown option '--frobnicate'"},
      {{input, input}, 2, "more than one input file"},
      {{input, "--list"}, 2, "--list prints the plug-in and renders nothing; it takes no --output"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    // Every case names an output, so there is a path to check afterwards. It is also what makes
    // the --list case fail, as --list accepts no output.
    args.insert(args.end(), {"-o", out});
    // The usual plug-in is added only where the case does not bring its own, so the cases about
    // loading keep their path.
    if (std::find(args.begin(), args.end(), "--plugin") == args.end()) args.insert(args.end(), {"--plugin", kTonmark});
    SCOPED_TRACE(c.message);
    const RunResult run = render(args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find("tonmark-render: "), std::string::npos) << run.err;
    // The message is searched for as a part of the output, since a case may spell out only the
    // beginning or the middle of a longer line.
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // All cases share this output path. Neither the file nor the ".part" temporary may exist after
    // any of them, or later cases would find it too.
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(out + ".part"));
  }

  // The input itself, under its own name or another, and a folder: refused,
  // the input left as it was.
  const std::string before = testfiles::readFile(input);
  // The extra "." gives a different string for the same file, so comparing the two paths as text
  // would not be enough to notice it.
  const std::string sameFile = (fs::path(input).parent_path() / "." / fs::path(input).filename()).string();
  for (const std::string& target : {input, sameFile}) {
    const RunResult self = render({input, "-o", target, "--plugin", kTonmark});
    EXPECT_EQ(self.status, 1);
    EXPECT_NE(self.err.find("the output '" + target + "' is the input file; choose another with -o"), std::string::npos)
        << self.err;
  }
  // The comparison covers the whole file, so even a rewritten header would show.
  EXPECT_EQ(testfiles::readFile(input), before);
  const RunResult folderOut = render({input, "-o", fs::path(input).parent_path().string(), "--plugin", kTonmark});
  EXPECT_EQ(folderOut.status, 1);
  EXPECT_NE(folderOut.err.find("': it is a folder"), std::string::npos) << folderOut.err;

  // An output folder that does not exist.
  const RunResult nowhere = render({input, "-o", path("no/such/out.wav"), "--plugin", kTonmark});
  EXPECT_EQ(nowhere.status, 1);
  EXPECT_NE(nowhere.err.find("cannot write '" + path("no/such/out.wav") + "'"), std::string::npos) << nowhere.err;

  // An output format that cannot be written is refused before rendering.
  const RunResult bad = render({input, "-o", path("out.xyz"), "--plugin", kTonmark});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("unknown output format 'xyz'"), std::string::npos) << bad.err;
  EXPECT_FALSE(fs::exists(path("out.xyz")));
}

// A render that stops halfway (the sink fails, the program ends) leaves
// neither the file nor its temporary.
TEST_F(RenderTest, AnUnfinishedOutputLeavesNothing) {
  render::AudioBuffer a;
  a.channels = 2;
  a.samples.assign(200, 0.25f);
  {
    // The writer goes out of scope without finish(), as it would when a render breaks off. Samples
    // collect in "half.wav.part" until then, and the destructor has to remove that file.
    render::AudioWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(path("half.wav"), 2, 44100, 0, error)) << error;
    EXPECT_TRUE(writer.write(a.samples.data(), a.frames()));
    EXPECT_TRUE(fs::exists(path("half.wav.part")));
  }
  EXPECT_FALSE(fs::exists(path("half.wav")));
  EXPECT_FALSE(fs::exists(path("half.wav.part")));
}

}  // namespace
