/*
 * Compares QIF text with the account table it should describe, in two passes. The first looks at
 * single bytes and refuses stray line ends and NULs; the second cuts the text into lines and walks
 * them in file order, matching each against the table or against a fixed form. The account list
 * and the registers share one LineReader, which holds the position and the first fault. After a
 * fault it takes no more lines, so callers need not test each step, and the fault text, empty on
 * success, becomes the result.
 */
#include "mym/entry.h"
#include "fuzz/qif_check.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pellucor::fuzzing {
namespace {

struct TypeLines {
  std::string_view type_line;
  std::string_view section_line;
};

// Each type_line keeps its leading T; ReadAccountEntry drops it to compare "TBank" with the "Bank"
// that ExpectPrefix leaves.
constexpr std::array<TypeLines, 5> kTypeLines = {{{"TBank", "!Type:Bank"},
                                                  {"TCCard", "!Type:CCard"},
                                                  {"TCash", "!Type:Cash"},
                                                  {"TInvst", "!Type:Invst"},
                                                  {"TOth A", "!Type:Oth A"}}};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// "-?digits.dd": an amount as "%1.2f" writes it.
bool IsAmount(std::string_view text) {
  if (!text.empty() && text.front() == '-') {
    text.remove_prefix(1);
  }
  // Two digits must follow the point: in "45.20" it is at 2 and the size is 5. The zero test
  // refuses ".50", and "-.50" too since the sign is gone by now.
  const std::size_t point = text.find('.');
  if (point == 0 || point == std::string_view::npos || text.size() != point + 3) {
    return false;
  }
  for (std::size_t index = 0; index < text.size(); ++index) {
    if (index != point && !IsDigit(text[index])) {
      return false;
    }
  }
  return true;
}

// An amount as "%6.2f" writes it: at least six characters, blanks before the number.
bool IsPaddedAmount(std::string_view text) {
  if (text.size() < 6) {
    return false;
  }
  const std::size_t first = text.find_first_not_of(' ');
  // Blanks may only fill up to six characters: "  0.00" passes and "2500.00" needs none, while "
  // 2500.00" has a blank that the width does not call for.
  return first != std::string_view::npos && IsAmount(text.substr(first)) &&
         (first == 0 || text.size() == 6);
}

// Whether a Type text selects the charge row: "*Charge", ASCII letters in any case.
bool IsChargeType(std::string_view type) {
  constexpr std::string_view kCharge = "*charge";
  if (type.size() != kCharge.size()) {
    return false;
  }
  for (std::size_t index = 0; index < type.size(); ++index) {
    char c = type[index];
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
    if (c != kCharge[index]) {
      return false;
    }
  }
  return true;
}

// Walks the lines of the file, remembering the first fault it meets.
class LineReader {
 public:
  explicit LineReader(std::vector<std::string_view> lines) : lines_(std::move(lines)) {}

  bool failed() const { return !fault_.empty(); }
  const std::string& fault() const { return fault_; }
  bool AtEnd() const { return next_ >= lines_.size(); }

  // The next line without taking it; empty at the end.
  std::string_view Peek() const { return AtEnd() ? std::string_view() : lines_[next_]; }

  // Takes the next line, which must equal expected.
  void Expect(std::string_view expected, std::string_view what) {
    std::string_view line;
    if (Take(what, &line) && line != expected) {
      Fault(what, "\"" + std::string(expected) + "\"", line);
    }
  }

  // Takes the next line, which must begin with prefix; the rest goes to *rest.
  bool ExpectPrefix(std::string_view prefix, std::string_view what, std::string_view* rest) {
    std::string_view line;
    if (!Take(what, &line)) {
      return false;
    }
    // substr stops at the end of a line shorter than prefix, so such a line compares unequal and
    // *rest stays as it was.
    if (line.substr(0, prefix.size()) != prefix) {
      Fault(what, "a line beginning with \"" + std::string(prefix) + "\"", line);
      return false;
    }
    *rest = line.substr(prefix.size());
    return true;
  }

  // The file must end here.
  void ExpectEnd() {
    std::string_view line;
    if (!failed() && !AtEnd() && Take("the end of the file", &line)) {
      Fault("the end of the file", "nothing more", line);
    }
  }

  void Fault(std::string_view what, const std::string& expected, std::string_view found) {
    if (fault_.empty()) {
      fault_ = "line " + std::to_string(next_) + ": " + std::string(what) + ": expected " +
               expected + ", found \"" + std::string(found) + "\"";
    }
  }

 private:
  // With a fault recorded this takes nothing and leaves *line alone, which turns all later
  // expectations into no-ops.
  bool Take(std::string_view what, std::string_view* line) {
    if (failed()) {
      return false;
    }
    if (AtEnd()) {
      fault_ = "the file ends early: " + std::string(what) + " is missing";
      return false;
    }
    *line = lines_[next_++];
    return true;
  }

  // Views into the text given to CheckQifFile, which must outlive the reader.
  std::vector<std::string_view> lines_;
  std::size_t next_ = 0;
  std::string fault_;
};

// A record's text as a line carries it: a CR or LF inside it would end the line, so each is
// written as a blank.
std::string Text(std::string_view field) {
  std::string text(field);
  // One blank for each byte, so the length stays: a CR LF pair becomes two blanks.
  for (char& c : text) {
    if (c == '\r' || c == '\n') {
      c = ' ';
    }
  }
  return text;
}

std::string Where(std::size_t account, std::string_view what) {
  return "account " + std::to_string(account) + ": " + std::string(what);
}

// "!Account", the name, the type line, for a charge account a credit limit or none, "^". Gives
// back the row of the type line.
const TypeLines* ReadAccountEntry(LineReader& reader, const MYM& account, std::size_t index) {
  reader.Expect("!Account", Where(index, "the \"!Account\" line"));
  reader.Expect("N" + Text(WrittenText(account.Account_Name)), Where(index, "the name line"));
  std::string_view type_line;
  if (!reader.ExpectPrefix("T", Where(index, "the type line"), &type_line)) {
    return nullptr;
  }
  const TypeLines* row = nullptr;
  for (const TypeLines& candidate : kTypeLines) {
    if (candidate.type_line.substr(1) == type_line) {
      row = &candidate;
    }
  }
  if (row == nullptr) {
    reader.Fault(Where(index, "the type line"), "a known account type", type_line);
    return nullptr;
  }
  const bool charge = IsChargeType(account.Type);
  // The table decides only whether the type is TCCard. Among the other four, the line read picks
  // the row, and the section line must then agree with it.
  if (charge != (row->type_line == "TCCard")) {
    reader.Fault(Where(index, "the type line"), charge ? "TCCard" : "a type other than TCCard",
                 type_line);
    return nullptr;
  }
  // The limit is optional, so Peek looks before anything is taken; otherwise the "^" could be used
  // up. Where the account is no charge account, an L line is left to fail at the "^" below.
  if (charge && reader.Peek().substr(0, 1) == "L") {
    std::string_view limit;
    if (reader.ExpectPrefix("L", Where(index, "the credit limit"), &limit) &&
        !IsPaddedAmount(limit)) {
      reader.Fault(Where(index, "the credit limit"), "\"%6.2f\"", limit);
    }
  }
  reader.Expect("^", Where(index, "the \"^\" that ends the account entry"));
  return row;
}

// An optional line is required exactly when its field in entry is not empty, so a missing line and
// an extra one both show up as a mismatch.
void ReadRecord(LineReader& reader, const MYMAccount& entry, const std::string& where) {
  std::string_view rest;
  reader.ExpectPrefix("D", where + ", the date line", &rest);
  std::string_view amount;
  if (reader.ExpectPrefix("U", where + ", the U line", &amount) && !IsAmount(amount)) {
    reader.Fault(where + ", the U line", "an amount", amount);
  }
  // T must repeat the bytes of U. Should the U line have been missing, amount is empty, but the
  // reader then compares nothing.
  reader.Expect("T" + std::string(amount), where + ", the T line repeating U");
  if (entry.sStatus[0] != '\0') {
    reader.Expect("CX", where + ", the cleared line");
  }
  if (entry.Num[0] != '\0') {
    reader.Expect("N" + Text(WrittenText(entry.Num)), where + ", the number line");
  }
  reader.Expect("P" + Text(WrittenText(entry.Payee)), where + ", the payee line");
  if (entry.sMemo[0] != '\0') {
    reader.Expect("M" + Text(WrittenText(entry.sMemo)), where + ", the memo line");
  }
  // One category gives a single L line, several give an S and a $ line each, and none gives
  // neither.
  if (entry.usMYMCatNum == 1) {
    reader.Expect("L" + Text(entry.MYMCat[0].Name), where + ", the category line");
  } else if (entry.usMYMCatNum > 1) {
    for (std::size_t index = 0; index < entry.usMYMCatNum; ++index) {
      const std::string split = where + ", split " + std::to_string(index);
      reader.Expect("S" + Text(entry.MYMCat[index].Name), split + " name");
      if (reader.ExpectPrefix("$", split + " amount", &amount) && !IsAmount(amount)) {
        reader.Fault(split + " amount", "an amount", amount);
      }
    }
  }
  reader.Expect("^", where + ", the \"^\" that ends the record");
}

}  // namespace

std::string CheckQifFile(std::string_view qif, const MYM* table, std::uint16_t count) {
  // This pass must come before the cutting: once it is through, no CR or LF is left except in CR
  // LF pairs, so each pair is a line end.
  for (std::size_t index = 0; index < qif.size(); ++index) {
    const char c = qif[index];
    if (c == '\r' && (index + 1 == qif.size() || qif[index + 1] != '\n')) {
      return "a CR without LF at byte " + std::to_string(index);
    }
    if (c == '\n' && (index == 0 || qif[index - 1] != '\r')) {
      return "an LF without CR at byte " + std::to_string(index);
    }
    if (c == '\0') {
      return "a NUL byte at byte " + std::to_string(index);
    }
  }
  // Also refuses an empty text. The ending ensures that find below meets a CR LF each time and
  // never gives npos.
  if (qif.size() < 2 || qif.substr(qif.size() - 2) != "\r\n") {
    return "the last line does not end with CR LF";
  }

  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < qif.size();) {
    const std::size_t end = qif.find("\r\n", start);
    lines.push_back(qif.substr(start, end - start));
    start = end + 2;
  }

  LineReader reader(std::move(lines));
  reader.Expect("!Option:AutoSwitch", "the option line");
  for (std::size_t index = 0; index < count; ++index) {
    ReadAccountEntry(reader, table[index], index);
  }
  reader.Expect("!Clear:AutoSwitch", "the clear line");
  for (std::size_t index = 0; index < count && !reader.failed(); ++index) {
    const MYM& account = table[index];
    const TypeLines* row = ReadAccountEntry(reader, account, index);
    // A null row comes with a recorded fault, which is returned below.
    if (row == nullptr) {
      break;
    }
    reader.Expect(row->section_line, Where(index, "the section type line"));
    for (std::size_t entry = 0; entry < account.usMYMAcctNum; ++entry) {
      ReadRecord(reader, account.mymaccount[entry], Where(index, "entry " + std::to_string(entry)));
    }
  }
  reader.ExpectEnd();
  return reader.fault();
}

}  // namespace pellucor::fuzzing
