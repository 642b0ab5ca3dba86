// The value scanner that both readers cut their lines with.
//
// A line is a row of values separated by commas. A double quote met while nothing of a value has
// been gathered opens quoting, in which commas are text; the next double quote closes it. Any
// other double quote is dropped. A comma outside quotes ends a value; what follows the last such
// comma is the line's tail, which each reader treats in its own way. The two readers differ in
// one rule only, what follows a closing quote:
//
//   character      unquoted                          quoted       behind the closing quote
//   double quote   opens if nothing is gathered      closes       account list: as unquoted
//                  yet, else dropped                              register: dropped
//   comma          ends the value                    gathered     ends the value
//   other          gathered                          gathered     account list: gathered
//                                                                 register: dropped
//
// So '"abc"def,' gives 'abcdef' in the account list and 'abc' in a register. A value gathers at
// most kMaxGathered characters; the scanner still counts how long it was.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "mym/internal.h"

namespace pellucor {

// The first double quote or comma of [next, end), or end when there is none. Eight characters at a
// time: scanning them one by one took about 90 million instructions of 816 million for the 11.6 MB
// export of convert_bench.
inline const char* FindQuoteOrComma(const char* next, const char* const end) {
  // A quoted value begins with its quote, and one behind its closing quote meets its comma at once.
  if (next < end && (*next == '"' || *next == ',')) {
    return next;
  }
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    while (end - next >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, next, sizeof word);
      // Bytes that equal the character become zero; (x - 1) & ~x sets the high bit of the lowest
      // zero byte, and of no byte below it.
      const std::uint64_t quotes = word ^ (kOnes * '"');
      const std::uint64_t commas = word ^ (kOnes * ',');
      const std::uint64_t found =
          (((quotes - kOnes) & ~quotes) | ((commas - kOnes) & ~commas)) & kHighs;
      if (found != 0) {
        return next + std::countr_zero(found) / 8;
      }
      next += sizeof word;
    }
  }
  while (next < end && *next != '"' && *next != ',') {
    ++next;
  }
  return next;
}

// The first c of [next, end), or end when there is none; eight characters at a time, as above.
inline const char* FindCharacter(const char* next, const char* const end, const char c) {
  if (next < end && *next == c) {  // an empty quoted value, or a comma behind the closing quote
    return next;
  }
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    const std::uint64_t pattern = kOnes * static_cast<unsigned char>(c);
    while (end - next >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, next, sizeof word);
      const std::uint64_t matches = word ^ pattern;
      const std::uint64_t found = (matches - kOnes) & ~matches & kHighs;
      if (found != 0) {
        return next + std::countr_zero(found) / 8;
      }
      next += sizeof word;
    }
  }
  while (next < end && *next != c) {
    ++next;
  }
  return next;
}

enum class AfterClosingQuote {
  kGathered,  // the account list's rule
  kDropped,   // the register's rule
};

struct ScannedValue {
  std::string_view raw;       // the value as the line holds it, without the comma that ends it
  std::string_view gathered;  // what was gathered, untrimmed: at most kMaxGathered characters
  std::string_view text;      // gathered without blanks at either end
  std::size_t length = 0;     // the length of text had nothing been left out by the limit
  std::string_view dropped;   // register rule: what stood behind the closing quote (raw)
  bool open_quote = false;    // the value ends inside quotes (only a line's tail can)
};

class ValueScanner {
 public:
  explicit ValueScanner(AfterClosingQuote rule) : rule_(rule) {}
  ValueScanner(const ValueScanner&) = delete;
  ValueScanner& operator=(const ValueScanner&) = delete;

  // Calls on_value(const ScannedValue&) for each value that a comma ends, in order, and returns
  // the tail. The views point into the line and into the scanner: gathered and text are valid
  // until the next value begins (the tail's until the next Scan).
  template <typename OnValue>
  ScannedValue Scan(std::string_view line, OnValue on_value);

 private:
  enum class Quoting { kUnquoted, kQuoted, kClosed };

  // A value's characters are gathered where they stand in the line as long as they are one run
  // (a quoted value, a plain one), and copied into gathered_ only when a second run joins them.
  void Gather(const char* run, std::size_t size) {
    if (size == 0) {
      return;
    }
    if (length_ == 0 && size <= kMaxGathered) {
      at_ = run;
      length_ = size;
      return;
    }
    if (at_ != gathered_) {
      std::memcpy(gathered_, at_, length_);
      at_ = gathered_;
    }
    const std::size_t room = kMaxGathered - length_;
    const std::size_t take = size < room ? size : room;
    std::memcpy(gathered_ + length_, run, take);
    length_ += take;
    if (take < size) {
      // Past the limit only counts are kept: how many characters, how many blanks end them, and
      // how many blanks begin them before the first text (for a value that gathered only blanks).
      const std::string_view rest(run + take, size - take);
      const std::size_t last = rest.find_last_not_of(kBlank);
      if (last == std::string_view::npos) {
        left_trailing_blanks_ += rest.size();
        left_leading_blanks_ += left_text_ ? 0 : rest.size();
      } else {
        left_trailing_blanks_ = rest.size() - last - 1;
        left_leading_blanks_ += left_text_ ? 0 : rest.find_first_not_of(kBlank);
        left_text_ = true;
      }
      left_ += rest.size();
    }
  }

  ScannedValue Value(const char* start, const char* end, Quoting quoting) const {
    ScannedValue value;
    value.raw = {start, static_cast<std::size_t>(end - start)};
    value.gathered = {at_, length_};
    value.text = WithoutBlanks(value.gathered);
    value.length = value.text.size();
    if (left_text_) {
      const std::size_t leading = value.gathered.find_first_not_of(kBlank);
      value.length = leading == std::string_view::npos
                         ? left_ - left_leading_blanks_ - left_trailing_blanks_
                         : length_ - leading + left_ - left_trailing_blanks_;
    }
    if (quoting == Quoting::kClosed) {
      value.dropped = {closed_at_, static_cast<std::size_t>(end - closed_at_)};
    }
    value.open_quote = quoting == Quoting::kQuoted;
    return value;
  }

  void Reset() {
    at_ = gathered_;
    length_ = 0;
    left_ = 0;
    left_trailing_blanks_ = 0;
    left_leading_blanks_ = 0;
    left_text_ = false;
  }

  AfterClosingQuote rule_;
  char gathered_[kMaxGathered];
  const char* at_ = gathered_;  // where the gathered characters are: in the line or in gathered_
  std::size_t length_ = 0;
  std::size_t left_ = 0;                  // characters beyond the limit, not gathered
  std::size_t left_trailing_blanks_ = 0;  // how many blanks end them
  std::size_t left_leading_blanks_ = 0;   // how many blanks come before the first text in them
  bool left_text_ = false;                // whether they hold anything but blanks
  const char* closed_at_ = nullptr;       // just behind the closing quote
};

template <typename OnValue>
ScannedValue ValueScanner::Scan(std::string_view line, OnValue on_value) {
  Quoting quoting = Quoting::kUnquoted;
  Reset();
  const char* next = line.data();
  const char* const end = next + line.size();
  const char* start = next;
  while (next < end) {
    // A run of characters that do not change the state is gathered, or dropped, as a whole: up to
    // a quote or a comma unquoted, up to the closing quote quoted (commas are text there), up to
    // the comma behind a closing quote (quotes are dropped there).
    const char* const run = next;
    if (quoting == Quoting::kUnquoted) {
      next = FindQuoteOrComma(next, end);
      Gather(run, static_cast<std::size_t>(next - run));
    } else if (quoting == Quoting::kQuoted) {
      next = FindCharacter(next, end, '"');
      Gather(run, static_cast<std::size_t>(next - run));
    } else {
      next = FindCharacter(next, end, ',');
    }
    if (next == end) {
      break;
    }
    if (*next++ == '"') {
      if (quoting == Quoting::kQuoted) {
        quoting = rule_ == AfterClosingQuote::kDropped ? Quoting::kClosed : Quoting::kUnquoted;
        closed_at_ = next;
      } else if (quoting == Quoting::kUnquoted && length_ == 0) {
        quoting = Quoting::kQuoted;
      }
    } else {
      on_value(Value(start, next - 1, quoting));
      Reset();
      quoting = Quoting::kUnquoted;
      start = next;
    }
  }
  return Value(start, end, quoting);
}

inline void FindingList::Stored(std::size_t line, std::string_view field, const ScannedValue& value,
                                std::string_view stored) {
  if (findings_ != nullptr && value.length > stored.size()) {
    Cut(line, field, value, stored);
  }
}

inline void FindingList::BehindQuote(std::size_t line, std::string_view field,
                                     const ScannedValue& value) {
  if (findings_ != nullptr && !value.dropped.empty()) {
    DroppedBehindQuote(line, field, value);
  }
}

}  // namespace pellucor
