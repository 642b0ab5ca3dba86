// pellucor-convert's failing runs, one file per case in cli/testdata/failures/ (NAME.case; its test
// is Failures/ConvertFails.Case/NAME, with '_' for each '-'). Each case names its inputs, the
// command line, the messages the run prints and its exit code; the runner makes a fresh folder for
// the case, puts the inputs in it, runs the program and checks that
//   - it exits with the code given,
//   - its messages on standard error are exactly those given (the lines that begin with
//     "pellucor-convert: " and the hint to --help; the findings it tells are not compared),
//   - it writes nothing to standard output,
//   - and the case's folder holds afterwards exactly what it held before, byte for byte: a run that
//     fails writes no file and leaves every file as it was.
//
// A case file is read line by line:
//   # ...              a comment (what the case shows)
//   cd FOLDER          where the program runs: a folder of the source tree ("samples",
//                      "cli/testdata/cp850"); without it, the case's own folder
//   file NAME          a file of the case's folder (NAME may hold a folder), holding the lines up
//   ...                to "end", each ended by CR LF as MYM writes them
//   end
//   copy FILE NAME     a copy of a file of the source tree, as NAME in the case's folder
//   run WORDS          the arguments, split at blanks; "..." is one word holding blanks
//   exit CODE          the exit code
//   error              the messages, the lines up to "end", each ended by a line feed
//   ...
//   end
// In the lines of run and error, $DIR stands for the path of the case's folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/tests/test_files.h"
#include "testing/files.h"
#include "testing/spawn.h"

namespace pellucor {
namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = PELLUCOR_SOURCE_DIR;
const fs::path kCases = kSourceDir / "cli" / "testdata" / "failures";

struct Case {
  std::string name;
  std::string cd;                             // empty: the case's folder
  std::map<std::string, std::string> files;   // name in the case's folder -> bytes
  std::map<std::string, std::string> copies;  // name in the case's folder -> file of the tree
  std::string run;
  bool has_run = false;
  int exit_code = -1;
  std::string error;
  std::string fault;  // what is wrong with the case file, if anything
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

std::string Replaced(std::string text, const std::string& dir) {
  for (std::size_t at = 0; (at = text.find("$DIR", at)) != std::string::npos; at += dir.size()) {
    text.replace(at, 4, dir);
  }
  return text;
}

// The words of a run line: split at blanks, "..." held together.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  bool started = false;
  for (const char c : line) {
    if (c == '"') {
      quoted = !quoted;
      started = true;
    } else if (c == ' ' && !quoted) {
      if (started) {
        words.push_back(word);
      }
      word.clear();
      started = false;
    } else {
      word += c;
      started = true;
    }
  }
  if (started) {
    words.push_back(word);
  }
  return words;
}

Case Read(const fs::path& path) {
  Case c;
  c.name = path.stem().string();
  std::replace_if(
      c.name.begin(), c.name.end(),
      [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
  std::ifstream in(path);
  std::string line;
  // The lines of a block up to "end", each followed by ending.
  const auto block = [&](const char* ending) {
    std::string text;
    while (std::getline(in, line) && line != "end") {
      text += line + ending;
    }
    if (line != "end") {
      c.fault = "a block without its \"end\"";
    }
    return text;
  };
  while (std::getline(in, line)) {
    const std::size_t blank = line.find(' ');
    const std::string key = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (line.empty() || line.starts_with("#")) {
      continue;
    } else if (key == "cd") {
      c.cd = rest;
    } else if (key == "file") {
      c.files[rest] = block("\r\n");
    } else if (key == "copy") {
      const std::vector<std::string> words = Words(rest);
      if (words.size() != 2) {
        c.fault = "copy takes a file of the tree and a name: " + line;
      } else {
        c.copies[words[1]] = words[0];
      }
    } else if (key == "run") {
      c.run = rest;
      c.has_run = true;
    } else if (key == "exit") {
      c.exit_code = std::stoi(rest);
    } else if (key == "error") {
      c.error = block("\n");
    } else {
      c.fault = "a line the runner does not know: " + line;
    }
  }
  if (c.fault.empty() && (!c.has_run || c.exit_code < 0)) {
    c.fault = "a case needs a run line and an exit line";
  }
  return c;
}

std::vector<Case> Cases() {
  std::vector<fs::path> paths;
  for (const auto& item : fs::directory_iterator(kCases)) {
    if (item.path().extension() == ".case") {
      paths.push_back(item.path());
    }
  }
  std::sort(paths.begin(), paths.end());
  std::vector<Case> cases;
  cases.reserve(paths.size());
  for (const fs::path& path : paths) {
    cases.push_back(Read(path));
  }
  return cases;
}

// Every file under folder (its path from folder) with its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(item.path(), folder).string();
    contents[name] = item.is_directory() ? "(a folder)" : testing::ReadFile(item.path());
  }
  return contents;
}

class ConvertFails : public ::testing::TestWithParam<Case> {};

TEST_P(ConvertFails, Case) {
  const Case& c = GetParam();
  ASSERT_EQ(c.fault, "") << "in " << c.name << ".case";
  testing::TempDir temp;
  ASSERT_FALSE(temp.path().empty());
  const fs::path dir = temp.path() / "case";
  fs::create_directory(dir);
  const auto place = [&](const std::string& name, const std::string& bytes) {
    fs::create_directories((dir / name).parent_path());
    testing::WriteFile(dir / name, bytes);
  };
  for (const auto& [name, bytes] : c.files) {
    place(name, bytes);
  }
  for (const auto& [name, source] : c.copies) {
    ASSERT_TRUE(fs::is_regular_file(kSourceDir / source)) << source;
    place(name, testing::ReadFile(kSourceDir / source));
  }
  const auto before = Contents(dir);

  std::vector<std::string> words = {PELLUCOR_CONVERT};
  for (const std::string& word : Words(Replaced(c.run, dir.string()))) {
    words.push_back(word);
  }
  testing::SpawnOptions options;
  options.stdin_path = "/dev/null";
  options.stdout_path = (temp.path() / "stdout").string();
  options.stderr_path = (temp.path() / "stderr").string();
  options.cwd = c.cd.empty() ? dir.string() : (kSourceDir / c.cd).string();
  Outcome outcome;
  outcome.exit_code = testing::Spawn(words, options).exit_code;
  outcome.out = testing::ReadFile(options.stdout_path);
  outcome.err = testing::ReadFile(options.stderr_path);
  SplitTold(&outcome.err, &outcome.told);

  EXPECT_EQ(outcome.exit_code, c.exit_code);
  EXPECT_EQ(outcome.err, Replaced(c.error, dir.string()));
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(Contents(dir), before) << "a failed run leaves the case's folder as it was";
}

INSTANTIATE_TEST_SUITE_P(Failures, ConvertFails, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           return param.param.name;
                         });

}  // namespace
}  // namespace pellucor
