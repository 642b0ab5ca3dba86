// Pieces shared by the source files of the MYM readers; not part of the public interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/findings.h"
#include "mym/mym.h"

namespace pellucor {

inline constexpr char kBlank = ' ';
// A value gathers at most this many characters before it is trimmed and cut to its field.
inline constexpr std::size_t kMaxGathered = 255;
// Accounts, register entries and the category lines of one entry are counted in 16 bits.
inline constexpr std::size_t kMaxRecords = std::numeric_limits<std::uint16_t>::max();

// --- Blocks ----------------------------------------------------------------------------------

struct BlockDeleter {
  void operator()(void* block) const { FreeBlock(block); }
};
template <typename T>
using BlockPtr = std::unique_ptr<T, BlockDeleter>;

// Another holder of a block of AllocBlock (null stays null): the block is released when the last
// of its holders passes it to FreeBlock, and no holder may change it while others hold it. The
// same block, or, when it already has the most holders a header counts (65,536), a copy of its
// own (which may throw std::bad_alloc).
void* ShareBlock(void* block);
// Whether more than one holds the block (false for null).
bool BlockShared(const void* block);

// Gives the whole pages of a large block (one of its own mapping) that lie before upto back to the
// system, keeping the block: they read as zeros afterwards. For a text that a walk has passed
// and will not read again, so that a large file is not held whole beside the records made of it.
// Does nothing for a small block or a shared one.
void ReleasePassedPages(void* block, const void* upto);

template <typename T>
T* AllocArray(std::size_t count) {
  return static_cast<T*>(AllocBlock(count * sizeof(T)));
}

// Whether this build runs under AddressSanitizer. The memory code is the same in every build: under
// the sanitizer a mapping's pages come from the sanitizer's allocator (so that LeakSanitizer sees
// a mapping nobody releases), and what no block holds is poisoned, so that a write past the end
// of one block of a group into the next is caught.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// Many blocks obtained together, whose count and total size are known before the first is taken:
// when together they are large, they are carved one after another out of one mapping that goes
// back to the system once all of them are released (each with FreeBlock, in any order); otherwise,
// and for more than was announced, Take obtains each one on its own.
class BlockGroup {
 public:
  BlockGroup(std::size_t blocks, std::size_t bytes);
  BlockGroup(const BlockGroup&) = delete;
  BlockGroup& operator=(const BlockGroup&) = delete;
  ~BlockGroup();

  // A zero-filled block of the given size, as AllocBlock gives.
  void* Take(std::size_t bytes);

  template <typename T>
  T* TakeArray(std::size_t count) {
    return static_cast<T*>(Take(count * sizeof(T)));
  }

 private:
  unsigned char* group_ = nullptr;  // the shared mapping; null when each block comes on its own
  std::size_t next_ = 0;            // where the next block's header goes
  std::size_t length_ = 0;
};

// Releases every category array of the register, then the register itself (null is fine).
void FreeRegister(MYMAccount* entries, std::size_t count);

// --- Text ------------------------------------------------------------------------------------

// The text without its trailing blanks.
inline std::string_view WithoutTrailingBlanks(std::string_view text) {
  std::size_t length = text.size();
  while (length > 0 && text[length - 1] == kBlank) {
    --length;
  }
  return text.substr(0, length);
}

// The text without blanks at either end: what TrimTrailing followed by TrimLeading leaves.
inline std::string_view WithoutBlanks(std::string_view text) {
  text = WithoutTrailingBlanks(text);
  std::size_t first = 0;
  while (first < text.size() && text[first] == kBlank) {
    ++first;
  }
  return text.substr(first);
}

// Copies value into a text field of size bytes, cut to size - 1 characters, and fills the rest of
// the field with NULs.
inline void StoreField(char* field, std::size_t size, std::string_view value) {
  const std::size_t length = value.size() < size ? value.size() : size - 1;
  std::memset(field, 0, size);  // a fixed size, so the compiler clears the field in place
  if (length > 0) {
    std::memcpy(field, value.data(), length);
  }
}

template <std::size_t N>
void StoreField(char (&field)[N], std::string_view value) {
  StoreField(field, N, value);
}

// How the lines of a text end. MYM writes CR LF; a file that passed through another system may
// end its lines with LF or CR alone.
enum class LineEnd { kCrLf, kLf, kCr };

// The line end of text[begin, end): CR LF when the text holds one anywhere (then a lone CR or LF
// is text, exactly as in a file MYM wrote); otherwise LF when it holds one, otherwise CR. A text
// of one line reads the same by any of them.
LineEnd LineEndOf(const char* begin, const char* end);

// What a walk over the lines of a text does to it: leaves it as it is (kKept), or cuts it in place
// into NUL-terminated lines (kCut).
enum class TextCut { kKept, kCut };

// Walks the lines of a text: a text with n line ends has n + 1 lines, the last one empty when the
// text ends with a line end (with CR LF, the pieces that Split with "\r\n" gives). With
// TextCut::kCut, the first byte of each line end is overwritten with NUL as the walk passes it, so
// the text ends up as Split leaves it, without an array of pointers to hold.
class TextLines {
 public:
  TextLines(char* begin, char* end, LineEnd line_end, TextCut cut)
      : next_(begin), end_(end), line_end_(line_end), cut_(cut == TextCut::kCut) {}

  struct Line {
    char* text;
    std::size_t size;
  };

  // Stores the next line in *line; false when there is none left.
  bool Next(Line* line);

 private:
  char* next_;
  char* end_;
  LineEnd line_end_;
  bool cut_;
  bool done_ = false;
};

// --- Files -----------------------------------------------------------------------------------

// Reads the whole file into a NUL-terminated block (released with FreeBlock). The file is only
// read, never created or changed. Null with a failure in *status when it cannot be read; null
// with an ok status when it is empty.
char* ReadWholeFile(const char* path, Status* status);

// "'path'", the way messages name a file.
std::string QuotedPath(const char* path);

// --- Findings --------------------------------------------------------------------------------

struct ScannedValue;

// The findings of one parse about one file, added in file order; nothing is kept when the caller
// hands no list. A failed parse takes back what it added.
class FindingList {
 public:
  FindingList(Findings* findings, std::string_view file)
      : findings_(findings), file_(file), start_(findings == nullptr ? 0 : findings->size()) {}

  bool kept() const { return findings_ != nullptr; }
  void Add(FindingKind kind, std::size_t line, std::string what);
  void TakeBack();

  // A value stored into a field: a finding when the field could not hold it whole. (Told apart
  // here, inline, because nearly every value fits.)
  void Stored(std::size_t line, std::string_view field, const ScannedValue& value,
              std::string_view stored);
  // Register values: a finding when text behind the closing quote was dropped.
  void BehindQuote(std::size_t line, std::string_view field, const ScannedValue& value);
  // Values that go into no field, such as those beyond the columns of a line kind (where says
  // which: "beyond the 7 columns of an entry line"); each as the line holds it.
  void DroppedValues(std::size_t line, std::string_view where,
                     const std::vector<std::string_view>& values) {
    if (findings_ != nullptr && !values.empty()) {
      TellDroppedValues(line, where, values);
    }
  }
  // A line's tail that goes into no field.
  void DroppedTail(std::size_t line, const ScannedValue& tail);
  // An amount or credit limit: a finding when its number stops before a non-blank rest.
  void Amount(std::size_t line, std::string_view field, const char* stored);
  // A date's year (its third piece between slashes), read as a whole number.
  void Year(std::size_t line, std::string_view field, const char* date);
  // The two header lines of text[begin, end), which are passed over: a finding for each that ends
  // with a comma, as every record line does (record names it: "an entry line"), for then the
  // file has probably lost its header and the line is a record that is not read.
  void HeaderLines(char* begin, char* end, LineEnd line_end, std::string_view record);

 private:
  void TellDroppedValues(std::size_t line, std::string_view where,
                         const std::vector<std::string_view>& values);
  void Cut(std::size_t line, std::string_view field, const ScannedValue& value,
           std::string_view stored);
  void DroppedBehindQuote(std::size_t line, std::string_view field, const ScannedValue& value);

  Findings* findings_;
  std::string_view file_;
  std::size_t start_;
};

// --- Parsers ---------------------------------------------------------------------------------

// What a parse of an export's text is told besides the text. Every member has a default: a text
// read on its own passes {}.
struct ParseOptions {
  // The path of the file the text came from. A failure names the text by it, quoted ("'x.csv'
  // holds more than 65535 accounts"), and places and findings by it as given ("x.csv:5"). Empty
  // (the default) for a text of no file: both then name it by what it holds, "the account list"
  // or "the register".
  std::string_view file = {};
  // Receives the line of each record (see RecordLines), emptied on failure; none kept when null
  // (the default).
  RecordLines* lines = nullptr;
  // Receives what the reader noticed, in file order (nothing on failure); none kept when null (the
  // default).
  Findings* findings = nullptr;
  // Whether the text is a block of ReadWholeFile that is released after the parse, whose pages
  // the parse may give back as its last walk passes them (ReleasePassedPages).
  bool text_released_after = false;
};

// Gives back the pages of a parse's text as its last walk passes them, when the options allow it.
class PassedText {
 public:
  PassedText(char* text, const ParseOptions& options)
      : text_(options.text_released_after ? text : nullptr) {}

  // The walk will not read the text before at again.
  void Passed(const char* at) {
    if (text_ != nullptr && static_cast<std::size_t>(at - text_) >= next_) {
      ReleasePassedPages(text_, at);
      next_ = static_cast<std::size_t>(at - text_) + kStep;
    }
  }

 private:
  static constexpr std::size_t kStep = std::size_t{2} << 20;  // a huge page
  char* text_;
  std::size_t next_ = kStep;
};

// The two names of a parse's text: as a file, for places and findings ("x.csv", "the register"),
// and quoted, for a failure's sentence ("'x.csv'", "the register").
class TextName {
 public:
  // The names the options give a text; what ("the register") names a text of no file.
  TextName(const ParseOptions& options, std::string_view what);

  std::string_view file() const { return file_; }
  std::string_view quoted() const { return quoted_path_.empty() ? file_ : quoted_path_; }

 private:
  std::string_view file_;
  std::string quoted_path_;  // empty for a text of no file, whose name is not quoted
};

// ParseMYMData and ParseMYMTransData with options.
MYM* ParseAccountList(char* text, std::uint16_t* count, Status* status,
                      const ParseOptions& options = {});
MYMAccount* ParseRegister(char* text, std::uint16_t* count, Status* status,
                          const ParseOptions& options = {});

inline void SetStatus(Status* status, Status value) {
  if (status != nullptr) {
    *status = std::move(value);
  }
}

// Runs read() and turns a block that cannot be obtained (std::bad_alloc) into a failure in
// *outcome that names what was being read; the result is then empty. The one place where the
// readers turn the exception into a status.
template <typename Read>
auto ReportingMemoryFailure(std::string_view what, Status* outcome, Read read) -> decltype(read()) {
  try {
    return read();
  } catch (const std::bad_alloc&) {
    *outcome = Status::Failure("not enough memory to read " + std::string(what));
    return {};
  }
}

// What ParseAccountList and ParseRegister share around their building: a null count is allowed
// and a null text is empty; on failure the record lines are emptied and the findings taken back.
// what names the text when it comes from no file. build(text, count, &outcome, found, name)
// builds the records.
template <typename Record, typename Build>
Record* ParseText(char* text, std::uint16_t* count, Status* status, const ParseOptions& options,
                  std::string_view what, Build build) {
  std::uint16_t ignored_count = 0;
  if (count == nullptr) {
    count = &ignored_count;
  }
  *count = 0;
  const TextName name(options, what);
  FindingList found(options.findings, name.file());
  Status outcome;
  Record* records = nullptr;
  if (text != nullptr) {
    records = ReportingMemoryFailure(name.quoted(), &outcome, [&]() -> Record* {
      return build(text, count, &outcome, found, name);
    });
  }
  if (!outcome) {
    if (options.lines != nullptr) {
      options.lines->clear();
    }
    found.TakeBack();
  }
  SetStatus(status, std::move(outcome));
  return records;
}

}  // namespace pellucor
