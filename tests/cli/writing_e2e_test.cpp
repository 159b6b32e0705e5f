// Both batch tools write as command-line tools do: through a symbolic link
// to the file it names, straight into a FIFO or a device, "-" for the
// standard streams; two inputs never write one output, and a directory given
// as an input is named as such.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "icons/palmtop_icon.h"
#include "icons/windows_icon.h"
#include "palmtop/version.h"
#include "support/cli_files.h"
#include "support/e2e.h"

// POSIX leaves this declaration to the program; posix_spawn below takes it so that the child gets
// this process's environment.
extern "C" char** environ;

namespace {

namespace fs = std::filesystem;
using clitest::Icn;
using clitest::Ico;
using clitest::Names;

// The letters follow the signature's first byte, so the compare starts at 1.
bool IsPng(const std::string& bytes) {
  return bytes.size() > 8 && bytes.substr(1, 3) == "PNG";
}

// One tool as the cases see it: its input and output names and how to tell
// its output.
struct Tool {
  const char* program;
  const char* input;   // in the test folder
  const char* output;  // its output's name
  std::string (*make)(unsigned);
};

const Tool Tools[] = {
    {"ico2icn", "A.ICO", "A.ICN", Ico},
    {"icn2png", "A.ICN", "A.png", Icn},
};

class WritingTest : public ::testing::Test {
 protected:
  e2e::RunResult Run(const Tool& tool, std::vector<std::string> args) {
    args.insert(args.begin(), e2e::Bin(tool.program));
    return e2e::Run(args);
  }
  // What the tool writes for the input when nothing stands in the way.
  std::string Plain(const Tool& tool) {
    // The input must be in dir_ before this runs. A folder of its own keeps this reference apart
    // from the output under test.
    const fs::path plain = dir_ / "plain";
    fs::create_directories(plain);
    EXPECT_EQ(Run(tool, {(dir_ / tool.input).string(), "-o", plain.string()}).status, 0);
    return e2e::ReadFile(plain / tool.output);
  }
  // GoogleTest builds a new fixture for each test but not for each round of a loop, so both tools
  // share this folder and the cases clear or rename what would collide.
  e2e::TempDir dir_;
};

TEST_F(WritingTest, ALinkStaysAndTheFileItNamesIsReplacedOrMade) {
  for (const Tool& tool : Tools) {
    SCOPED_TRACE(tool.program);
    e2e::WriteFile(dir_ / tool.input, tool.make(1));
    const std::string want = Plain(tool);
    const fs::path out = dir_ / "out", real = dir_ / "real";
    // For the second tool these still hold the first one's link and target, and the check of
    // Names(out) below allows one name.
    fs::remove_all(out);
    fs::remove_all(real);
    fs::create_directories(out);
    fs::create_directories(real);
    for (const bool existing : {true, false}) {
      SCOPED_TRACE(existing ? "to a file" : "dangling");
      fs::remove(real / "target");
      // Mode 0640 is checked again after the run, so a tool that puts a new file in place has to
      // carry the old mode over.
      if (existing) {
        e2e::WriteFile(real / "target", "old");
        ::chmod((real / "target").c_str(), 0640);
      }
      fs::remove(out / tool.output);
      // A relative link counts from its own folder: out/A.ICN leads to out/../real/target.
      // Resolved from the working directory it would miss.
      fs::create_symlink("../real/target", out / tool.output);
      const e2e::RunResult run = Run(tool, {(dir_ / tool.input).string(), "-o", out.string()});
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_TRUE(fs::is_symlink(out / tool.output));
      EXPECT_EQ(e2e::ReadFile(real / "target"), want);
      if (existing) {
        EXPECT_EQ(fs::status(real / "target").permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
      }
      // No temporary file is left on either side of the link.
      EXPECT_EQ(Names(out), std::vector<std::string>{tool.output});
      EXPECT_EQ(Names(real), std::vector<std::string>{"target"});
    }
  }
}

TEST_F(WritingTest, AFifoIsWrittenStraightAndStaysAFifo) {
  for (const Tool& tool : Tools) {
    SCOPED_TRACE(tool.program);
    e2e::WriteFile(dir_ / tool.input, tool.make(2));
    const std::string want = Plain(tool);
    const fs::path out = dir_ / "fifo";
    fs::remove_all(out);
    fs::create_directories(out);
    ASSERT_EQ(::mkfifo((out / tool.output).c_str(), 0600), 0);
    std::string got;
    // Opening a FIFO to read waits until a writer opens it, and a plain open to write waits for a
    // reader, so the reading needs its own thread, started before the tool.
    std::thread reader([&] {
      const int fd = ::open((out / tool.output).c_str(), O_RDONLY);
      char buffer[4096];
      // read gives 0 once the tool has closed its end, which ends the loop.
      for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<std::size_t>(n));
      if (fd >= 0) ::close(fd);
    });
    const e2e::RunResult run = Run(tool, {(dir_ / tool.input).string(), "-o", out.string()});
    // got belongs to the thread until here; it is compared only after the join.
    reader.join();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(got, want);
    EXPECT_TRUE(fs::is_fifo(out / tool.output));
    EXPECT_EQ(Names(out), std::vector<std::string>{tool.output});
  }
}

TEST_F(WritingTest, DashIsTheStandardInputAndOutput) {
  for (const Tool& tool : Tools) {
    SCOPED_TRACE(tool.program);
    e2e::WriteFile(dir_ / tool.input, tool.make(3));
    const std::string want = Plain(tool);
    const std::string input = (dir_ / tool.input).string();
    const e2e::RunResult out = Run(tool, {input, "-o", "-"});
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, want);
    // After -c and the command, sh takes the next arguments as $0 and $1, here the tool and the
    // input; the quotes keep a path with blanks whole. exec puts the tool in the shell's place, so
    // the status is the tool's own.
    const e2e::RunResult piped =
        e2e::Run({"/bin/sh", "-c", "exec \"$0\" - -o - < \"$1\"", e2e::Bin(tool.program), input});
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, want);
    // The standard input has no name to give an output; -o - takes one input.
    EXPECT_EQ(Run(tool, {"-"}).status, 2);
    // Status 2 stands for a command line refused; an input that fails gives 1, as in the cases
    // below.
    EXPECT_EQ(Run(tool, {input, input, "-o", "-"}).status, 2);
  }
}

TEST_F(WritingTest, ASheetGoesToTheStandardOutputAsDashOrAsDevStdout) {
  const fs::path icons = dir_ / "icons";
  fs::create_directories(icons);
  e2e::WriteFile(icons / "A.ICN", Icn(4));
  e2e::WriteFile(icons / "B.ICN", Icn(5));
  ASSERT_EQ(
      e2e::Run({e2e::Bin("icn2png"), "--sheet", (dir_ / "sheet.png").string(), icons.string()})
          .status,
      0);
  const std::string want = e2e::ReadFile(dir_ / "sheet.png");
  ASSERT_TRUE(IsPng(want));
  // Whether /dev/stdout is a link differs between systems, so it is noted before and compared
  // after: where it is a link, a file renamed over it would show.
  const bool linked = fs::is_symlink("/dev/stdout");
  for (const char* target : {"-", "/dev/stdout"}) {
    const e2e::RunResult run = e2e::Run({e2e::Bin("icn2png"), "--sheet", target, icons.string()});
    EXPECT_EQ(run.status, 0) << target << run.err;
    EXPECT_EQ(run.out, want) << target;
  }
  EXPECT_EQ(fs::is_symlink("/dev/stdout"), linked);
}

TEST_F(WritingTest, TwoInputsGivingOneOutputWriteOnlyTheFirst) {
  for (const Tool& tool : Tools) {
    SCOPED_TRACE(tool.program);
    const std::string first = tool.input;
    // The same name in two spellings: a case-blind drive sees one icon file;
    // pictures keep the PC's names, so only their extension may differ.
    std::string second = first;
    // Lowering starts at 0 for ico2icn, A.ICO to a.ico, and at the dot for icn2png, A.ICN to
    // A.icn.
    for (std::size_t i = tool.output == std::string("A.png") ? second.find('.') : 0;
         i < second.size(); ++i)
      second[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(second[i])));
    const fs::path in = dir_ / tool.program;
    fs::create_directories(in);
    // Different seeds give different pictures, so the last check can tell whose output was kept.
    e2e::WriteFile(in / first, tool.make(6));
    e2e::WriteFile(in / second, tool.make(7));
    const fs::path out = dir_ / (std::string(tool.program) + "-out");
    // The first input converted alone is the reference. The slash marks "alone" as a folder, which
    // the tool makes when it is missing.
    const e2e::RunResult alone =
        Run(tool, {(in / first).string(), "-o", (dir_ / "alone").string() + "/"});
    ASSERT_EQ(alone.status, 0);
    const e2e::RunResult run =
        Run(tool, {(in / first).string(), (in / second).string(), "-o", out.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find((in / second).string() + ": not converted"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("that of " + (in / first).string()), std::string::npos) << run.err;
    EXPECT_EQ(Names(out), std::vector<std::string>{tool.output});
    EXPECT_EQ(e2e::ReadFile(out / tool.output), e2e::ReadFile(dir_ / "alone" / tool.output));
  }
}

TEST_F(WritingTest, ADirectoryAsInputIsNamedAsSuch) {
  for (const Tool& tool : Tools) {
    SCOPED_TRACE(tool.program);
    // The name ends like an input, as in ico2icn.A.ICO, so the extension gives no hint that this
    // is a folder.
    const fs::path folder = dir_ / (std::string(tool.program) + "." + tool.input);
    fs::create_directories(folder);
    const e2e::RunResult run = Run(tool, {folder.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string(tool.program) + ": " + folder.string() + ": Is a directory\n");
  }
}

TEST_F(WritingTest, LcdPicturesHaveThePalmtopsColours) {
  const std::string icn = Icn(8);
  e2e::WriteFile(dir_ / "A.ICN", icn);
  ASSERT_EQ(
      e2e::Run({e2e::Bin("icn2png"), "--lcd", "--scale", "2", (dir_ / "A.ICN").string()}).status,
      0);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir_ / "A.png").c_str()));
  // The format is set after the header is read and before PNG_IMAGE_SIZE, which counts bytes from
  // it: 88 x 64 pixels of 3 bytes make 16896.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  ASSERT_EQ(image.width, 88u);
  icons::PalmtopImage bits = icons::BlankPalmtopImage();
  std::copy(icn.begin(), icn.end(), bits.begin());
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 88; ++x) {
      const uint8_t* p = &rgb[static_cast<std::size_t>((y * 88 + x) * 3)];
      // Scale 2 makes each icon pixel two by two: picture columns 6 and 7 both come from icon
      // column 3.
      const bool ink = icons::PalmtopPixel(bits, x / 2, y / 2);
      const std::vector<int> want =
          ink ? std::vector<int>{0x30, 0x38, 0x10} : std::vector<int>{0xA0, 0xA8, 0xA0};
      ASSERT_EQ((std::vector<int>{p[0], p[1], p[2]}), want) << x << ", " << y;
    }
}

TEST_F(WritingTest, ABatchKilledHalfWayLeavesWholeFilesAndAtMostOneTemporary) {
  // Every output exists already, so that each is replaced; the batch is
  // killed at some point of its work, whichever.
  const int count = 3000;
  const fs::path in = dir_ / "in", out = dir_ / "out";
  fs::create_directories(in);
  fs::create_directories(out);
  // One picture serves for all inputs, so that a single converted file tells what every finished
  // output must hold.
  const std::string ico = Ico(9), old = Icn(10);
  std::vector<std::string> argv = {e2e::Bin("ico2icn"), "-o", out.string()};
  for (int i = 0; i < count; ++i) {
    const std::string stem = "I" + std::to_string(10000 + i);
    e2e::WriteFile(in / (stem + ".ICO"), ico);
    e2e::WriteFile(out / (stem + ".ICN"), old);
    argv.push_back((in / (stem + ".ICO")).string());
  }
  const fs::path alone = dir_ / "alone";
  ASSERT_EQ(e2e::Run({e2e::Bin("ico2icn"), "-o", alone.string() + "/", argv[3]}).status, 0);
  const std::string converted = e2e::ReadFile(alone / "I10000.ICN");
  // Otherwise a replaced output could not be told from one left alone.
  ASSERT_NE(converted, old);

  for (const int delay : {5, 30}) {
    std::vector<char*> args;
    // posix_spawn wants char pointers closed by a null. They point into argv's strings, which must
    // stay unchanged while args is in use.
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    ::kill(pid, SIGKILL);
    // The wait ends only when the process is gone, so the tool can no longer change the folder
    // while it is listed.
    int status = 0;
    ::waitpid(pid, &status, 0);
    int hidden = 0, replaced = 0;
    for (const auto& entry : fs::directory_iterator(out)) {
      const std::string name = entry.path().filename().string();
      // A leading dot marks a temporary file; its bytes may be cut short and are not compared.
      if (name[0] == '.') {
        ++hidden;
        continue;
      }
      const std::string bytes = e2e::ReadFile(entry.path());
      ASSERT_TRUE(bytes == old || bytes == converted) << name;
      // Counted for the message only, since how far the batch gets in the delay depends on the
      // machine.
      replaced += bytes == converted ? 1 : 0;
    }
    EXPECT_LE(hidden, 1) << "killed after " << delay << " ms, " << replaced << " replaced";
  }
}

TEST_F(WritingTest, VersionNamesTheProgram) {
  for (const Tool& tool : Tools) {
    const e2e::RunResult run = Run(tool, {"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string(tool.program) + " " + palmtop::ProjectVersion + "\n");
  }
}

}  // namespace
