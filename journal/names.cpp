#include "journal/names.h"

#include <cstdint>
#include <utility>

#include "base/quoted.h"
#include "mym/entry.h"

namespace pellucor::journal {
namespace {

struct TypePrefix {
  const char* ledger;
  const char* beancount;
};

// The prefix of an account of MYM's Type (a Type that names no kind is a checking account).
TypePrefix PrefixOf(std::string_view type) {
  switch (AccountKindOf(type)) {
    case AccountKind::kChecking:
    case AccountKind::kSavings:
      break;
    case AccountKind::kCharge:
      return {"liabilities:credit-card", "Liabilities:Credit-Card"};
    case AccountKind::kCash:
      return {"assets:cash", "Assets:Cash"};
    case AccountKind::kRetirement:
      return {"assets:retirement", "Assets:Retirement"};
    case AccountKind::kNoncash:
      return {"assets:other", "Assets:Other"};
  }
  return {"assets:bank", "Assets:Bank"};
}

// The length of the character at text[i] when it is one that hledger takes for a blank (Haskell's
// isSpace: the blank, tab to carriage return, and the Unicode spaces U+00A0, U+1680,
// U+2000-U+200A, U+202F, U+205F, U+3000); 0 for any other.
std::size_t SpaceAt(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) {
    return i + k < text.size() ? static_cast<unsigned>(static_cast<unsigned char>(text[i + k]))
                               : 0U;
  };
  const unsigned c = byte(0);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) {
    return 1;
  }
  if (c == 0xC2 && byte(1) == 0xA0) {
    return 2;
  }
  if ((c == 0xE1 && byte(1) == 0x9A && byte(2) == 0x80) ||
      (c == 0xE2 && byte(1) == 0x80 && (byte(2) <= 0x8A || byte(2) == 0xAF) && byte(2) >= 0x80) ||
      (c == 0xE2 && byte(1) == 0x81 && byte(2) == 0x9F) ||
      (c == 0xE3 && byte(1) == 0x80 && byte(2) == 0x80)) {
    return 3;
  }
  return 0;
}

// One component of an account name in hledger/ledger's form: the text with ":" (which would make
// a sub-account) made "-" and ";" (which begins a comment) made ",", every kind of blank (the
// no-break space too, which hledger counts as one, so that beside a blank it ends the name)
// made one blank, none at the ends. Both tools take every other character inside a name.
std::string LedgerComponent(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (const std::size_t space = SpaceAt(text, i); space != 0) {
      c = ' ';
      i += space - 1;
    }
    if (c == ':') {
      c = '-';
    } else if (c == ';') {
      c = ',';
    }
    if (c == ' ' && (out.empty() || out.back() == ' ')) {
      continue;
    }
    out += c;
  }
  while (!out.empty() && out.back() == ' ') {
    out.pop_back();
  }
  return out.empty() ? "unnamed" : out;
}

// The code point of the UTF-8 character at text[i] and its length (a byte that begins none: that
// byte as a code point above U+10FFFF, length 1).
std::pair<std::uint32_t, std::size_t> CodePointAt(std::string_view text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
  if (c >= 0x80 && i + length <= text.size() && IsUtf8(text.substr(i, length))) {
    std::uint32_t point = c & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    return {point, length};
  }
  return {c < 0x80 ? c : 0x110000 + c, 1};
}

// Whether beancount takes a code point inside an account name's component (its letters and
// digits, \p{L} and \p{Nd}): ASCII letters and digits, and the letters of Latin-1, Latin
// Extended-A and -B, basic Greek and basic Cyrillic. Other characters, letters of other scripts
// too, are left out rather than guessed at.
bool BeancountLetter(std::uint32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == 0xAA ||
         c == 0xB5 || c == 0xBA || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) ||
         (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x3B1 && c <= 0x3C9) ||
         (c >= 0x400 && c <= 0x45F);
}

// The capital of a small letter that has one in the ranges above; 0 for any other.
std::uint32_t Capital(std::uint32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) ||
      (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) || (c >= 0x430 && c <= 0x44F)) {
    return c - 0x20;
  }
  if (c >= 0x450 && c <= 0x45F) {
    return c - 0x50;
  }
  return 0;
}

bool IsCapitalOrDigit(std::uint32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3A9) ||
         (c >= 0x400 && c <= 0x42F);
}

void AppendUtf8(std::uint32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// One component in beancount's form: its letters and digits (BeancountLetter), every run of
// other characters one "-", none at the ends; it begins with a capital or a digit (a small letter
// made capital, or "X-" in front where it has none).
std::string BeancountComponent(std::string_view text) {
  std::string out;
  std::uint32_t first = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto [point, length] = CodePointAt(text, i);
    if (BeancountLetter(point)) {
      if (out.empty()) {
        first = point;
      }
      out.append(text.substr(i, length));
    } else if (!out.empty() && out.back() != '-') {
      out += '-';
    }
    i += length;
  }
  while (!out.empty() && out.back() == '-') {
    out.pop_back();
  }
  if (out.empty()) {
    return "Unnamed";
  }
  if (IsCapitalOrDigit(first)) {
    return out;
  }
  if (const std::uint32_t capital = Capital(first); capital != 0) {
    std::string small;
    AppendUtf8(first, &small);
    std::string head;
    AppendUtf8(capital, &head);
    return head + out.substr(small.size());
  }
  return "X-" + out;
}

}  // namespace

std::string_view RootOf(std::string_view type, JournalFormat format) {
  const TypePrefix prefix = PrefixOf(type);
  return format == JournalFormat::kBeancount ? prefix.beancount : prefix.ledger;
}

std::size_t Accounts::Slot(const std::string& key, const std::string& base, std::string label) {
  const auto found = by_key_.find(key);
  if (found != by_key_.end()) {
    return found->second;
  }
  std::string name = base;
  for (int n = 2; used_.count(name) != 0; ++n) {
    name = base + (format_ == JournalFormat::kBeancount ? "-" : " ") + std::to_string(n);
  }
  used_.insert(name);
  names_.push_back(name);
  labels_.push_back(std::move(label));
  by_key_.emplace(key, names_.size() - 1);
  return names_.size() - 1;
}

std::string Accounts::Name(std::string_view root, std::string_view text, Colons colons) const {
  std::string name(root);
  std::size_t start = 0;
  do {
    std::size_t end =
        colons == Colons::kBetweenComponents ? text.find(':', start) : std::string_view::npos;
    if (end == std::string_view::npos) {
      end = text.size();
    }
    const std::string_view piece = text.substr(start, end - start);
    if (piece.find_first_not_of(' ') != std::string_view::npos || start == 0) {
      name += ':';
      name +=
          format_ == JournalFormat::kBeancount ? BeancountComponent(piece) : LedgerComponent(piece);
    }
    start = end + 1;
  } while (start <= text.size());
  return name;
}

}  // namespace pellucor::journal
