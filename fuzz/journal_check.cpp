/*
 * Walks a journal once, line by line, and returns a text for the first problem met, or an empty
 * string when there is none. Run hands each line to the reader of the chosen form, and both
 * readers pass amounts to AddPosting, which keeps the sum of the open transaction. No line marks a
 * transaction's end, so lines that may follow one call EndTransaction, as does Run after the last
 * line. Declarations count only from their own line on, since accounts_ and tags_ fill during the
 * walk. Hledger assertions are compared at once with running_; beancount balance directives go by
 * date, so they are stored and compared after the last line.
 */
#include "fuzz/journal_check.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "money/decimal.h"

namespace pellucor::fuzzing {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Whether text is UTF-8 (shortest forms, no surrogates, nothing beyond U+10FFFF) without any C0
// control, DEL or C1 control (U+0080-U+009F).
bool IsCleanUtf8(std::string_view text) {
  std::size_t index = 0;
  while (index < text.size()) {
    const auto lead = static_cast<unsigned char>(text[index]);
    if (lead < 0x80) {
      if (lead < 0x20 || lead == 0x7F) {
        return false;
      }
      ++index;
      continue;
    }
    // A length of 0 stands for a byte that cannot lead a sequence: the continuation bytes
    // 0x80-0xBF, and 0xC0 and 0xC1, which could only begin overlong forms.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    // The size test must come before the loop below, which reads length - 1 bytes past the lead
    // without testing the end again.
    if (length == 0 || lead > 0xF4 || index + length > text.size()) {
      return false;
    }
    // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
    unsigned code = lead & (0x7FU >> length);
    for (std::size_t next = 1; next < length; ++next) {
      const auto byte = static_cast<unsigned char>(text[index + next]);
      if ((byte & 0xC0U) != 0x80U) {
        return false;
      }
      code = (code << 6) | (byte & 0x3FU);
    }
    // Overlong forms and C1 controls show only in the decoded value: E0 80 80 decodes to 0, below
    // 0x800, and C2 9B decodes to 0x9B.
    const unsigned smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
        (code >= 0x80 && code <= 0x9F)) {
      return false;
    }
    index += length;
  }
  return true;
}

// "-?digits.dd", as the journal writes every amount.
std::optional<Decimal> AmountOf(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '-') {
    digits.remove_prefix(1);
  }
  const std::size_t point = digits.find('.');
  // The point must have at least one digit before it and exactly two characters after it: "45.20"
  // has its point at 2 and a size of 5. "-.20" fails because the sign is already removed, which
  // puts the point at 0.
  if (point == 0 || point == std::string_view::npos || digits.size() != point + 3) {
    return std::nullopt;
  }
  // Only the first point is skipped, so "1.2.", which passes the length test, fails here on its
  // second one.
  for (std::size_t index = 0; index < digits.size(); ++index) {
    if (index != point && !IsDigit(digits[index])) {
      return std::nullopt;
    }
  }
  // Read gets the whole text, sign included; digits served only to test the form.
  return Decimal::Read(text);
}

// "YYYY-MM-DD", a day of the calendar.
bool IsDate(std::string_view text) {
  // The size is tested first because the rest of the function reads fixed positions up to 9.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
    return false;
  }
  for (const std::size_t index : {0U, 1U, 2U, 3U, 5U, 6U, 8U, 9U}) {
    if (!IsDigit(text[index])) {
      return false;
    }
  }
  const int year =
      (text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
  const int month = (text[5] - '0') * 10 + (text[6] - '0');
  const int day = (text[8] - '0') * 10 + (text[9] - '0');
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month's range is tested before kDays is indexed with it, and the order of the && terms
  // keeps that so. 1998-02-30 fails as 30 > 28; 2000-02-29 passes, since 2000 divides by 400,
  // while 1900-02-29 does not.
  return year >= 1 && month >= 1 && month <= 12 && day >= 1 &&
         day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// What hledger would read in a comment of a transaction or posting as other than text: a tag
// (a word, from the start or after a blank or comma, that ends in ':') not declared, or a
// bracketed date ("[12/5]", "[=2030/01/01]"). Empty when it holds neither.
std::string CommentProblem(std::string_view comment,
                           const std::set<std::string, std::less<>>& tags) {
  // Start of the word a ':' would turn into a tag. In " memo: tip: 5" the blank at 0 moves it to
  // 1, so the ':' at 5 yields "memo"; the next ':' yields "tip".
  std::size_t word_start = 0;
  for (std::size_t index = 0; index < comment.size(); ++index) {
    const char c = comment[index];
    if (IsBlank(c) || c == ',') {
      word_start = index + 1;
    } else if (c == ':') {
      const std::string_view word = comment.substr(word_start, index - word_start);
      // A ':' with no word before it, as in "a ::", names no tag and is passed over.
      if (!word.empty() && !tags.contains(word)) {
        return "the comment makes a tag of \"" + std::string(word) + "\"";
      }
      word_start = index + 1;
    } else if (c == '[' && index + 1 < comment.size() &&
               (IsDigit(comment[index + 1]) || comment[index + 1] == '=')) {
      return "the comment holds a bracketed date";
    }
  }
  return {};
}

// Beancount's account name: a root type, then components that begin with a capital ASCII letter,
// a digit or a non-ASCII character and go on with letters, digits, '-' or non-ASCII characters.
bool IsBeancountAccount(std::string_view name) {
  const std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) {
    return false;
  }
  const std::string_view root = name.substr(0, colon);
  if (root != "Assets" && root != "Liabilities" && root != "Equity" && root != "Income" &&
      root != "Expenses") {
    return false;
  }
  std::string_view rest = name.substr(colon + 1);
  while (true) {
    // With no further ':' find gives npos, which min turns into the rest's size, so the last
    // component needs no case of its own.
    const std::size_t end = std::min(rest.find(':'), rest.size());
    const std::string_view component = rest.substr(0, end);
    // Catches "Assets:", "Assets::Cash" and "Assets:Cash:" alike: a trailing ':' leaves an empty
    // rest for one more round.
    if (component.empty()) {
      return false;
    }
    const auto first = static_cast<unsigned char>(component.front());
    if (!((first >= 'A' && first <= 'Z') || IsDigit(component.front()) || first >= 0x80)) {
      return false;
    }
    for (const char c : component) {
      const auto byte = static_cast<unsigned char>(c);
      // Bytes from 0x80 up pass without being decoded, because Run has already put the whole line
      // through IsCleanUtf8.
      if (!((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || IsDigit(c) ||
            c == '-' || byte >= 0x80)) {
        return false;
      }
    }
    if (end == rest.size()) {
      return true;
    }
    rest.remove_prefix(end + 1);
  }
}

// The length of the beancount string that text begins with (its quotes included), none when it
// does not begin with one that closes on the line.
std::optional<std::size_t> QuotedLength(std::string_view text) {
  if (text.empty() || text.front() != '"') {
    return std::nullopt;
  }
  for (std::size_t index = 1; index < text.size(); ++index) {
    if (text[index] == '\\') {
      if (index + 1 >= text.size() || (text[index + 1] != '"' && text[index + 1] != '\\')) {
        return std::nullopt;
      }
      ++index;
    } else if (text[index] == '"') {
      return index + 1;
    }
  }
  return std::nullopt;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// Holds the state of one walk. Nothing is reset at the start of Run, so an object serves for a
// single journal.
class Checker {
 public:
  Checker(JournalForm form, Assertions assertions) : form_(form), assertions_(assertions) {}

  std::string Run(std::string_view journal) {
    // The loop relies on this: every find of '\n' then succeeds. Without a last line feed, end
    // would be npos, end + 1 would wrap to 0 and the walk would start over. An empty journal
    // passes.
    if (!journal.empty() && journal.back() != '\n') {
      return "the journal does not end its last line";
    }
    std::size_t start = 0;
    while (start < journal.size()) {
      const std::size_t end = journal.find('\n', start);
      ++line_number_;
      const std::string_view line = journal.substr(start, end - start);
      start = end + 1;
      // Tab and CR are control characters too, so a line ending in CR LF is refused here, before
      // either reader sees it.
      if (!IsCleanUtf8(line)) {
        return Where("a line holds a control character or a byte that is no UTF-8");
      }
      std::string problem =
          form_ == JournalForm::kHledger ? HledgerLine(line) : BeancountLine(line);
      if (!problem.empty()) {
        return Where(problem);
      }
    }
    // The last transaction may end with the journal, with no line after it to close it. A problem
    // found here carries the number of the last line.
    std::string problem = EndTransaction();
    if (problem.empty() && form_ == JournalForm::kBeancount) {
      problem = CheckBalanceDirectives();
    }
    return problem.empty() ? problem : Where(problem);
  }

 private:
  struct Posting {
    // Dates are kept as text: with a fixed width and leading zeros, "YYYY-MM-DD" sorts as text in
    // calendar order.
    std::string date;
    std::string account;
    Decimal amount;
  };
  struct BalanceDirective {
    // Kept because the directive is compared only after the walk, when line_number_ has moved on
    // to the last line.
    std::size_t line;
    std::string date;
    std::string account;
    Decimal amount;
  };

  std::string Where(std::string_view what) const {
    return "line " + std::to_string(line_number_) + ": " + std::string(what);
  }

  // Closes the transaction being read: its postings must add up to zero.
  std::string EndTransaction() {
    // Makes the call harmless between transactions, so the readers can call it on any line that
    // closes one without asking first.
    if (!in_transaction_) {
      return {};
    }
    in_transaction_ = false;
    // Needs its own test, since a sum without postings is zero and would pass the next one.
    if (postings_in_transaction_ == 0) {
      return "a transaction without postings";
    }
    if (!transaction_sum_.IsZero()) {
      return "a transaction's amounts add up to " + transaction_sum_.FormatHundredths();
    }
    return {};
  }

  // Closes the transaction before it first, so headers may follow each other without an empty
  // line. A problem returned here belongs to that earlier transaction, though it is reported on
  // the new header's line.
  std::string StartTransaction(std::string_view date) {
    std::string problem = EndTransaction();
    in_transaction_ = true;
    transaction_date_ = std::string(date);
    transaction_sum_ = Decimal();
    postings_in_transaction_ = 0;
    return problem;
  }

  // Adds to the sums only after every test has passed. Both forms come through here, but hledger
  // needs a running balance at once, while beancount needs the dated postings for later.
  std::string AddPosting(std::string_view account, const Decimal& amount) {
    if (!in_transaction_) {
      return "a posting outside a transaction";
    }
    const auto opened = accounts_.find(account);
    if (opened == accounts_.end()) {
      return "the posting's account \"" + std::string(account) + "\" is not declared";
    }
    // An account opened on the transaction's own day is accepted, as only an earlier transaction
    // date fails. Hledger accounts have an empty date and skip this test.
    if (form_ == JournalForm::kBeancount && transaction_date_ < opened->second) {
      return "the posting's account \"" + std::string(account) + "\" is not open yet";
    }
    transaction_sum_ += amount;
    ++postings_in_transaction_;
    if (form_ == JournalForm::kBeancount) {
      postings_.push_back({transaction_date_, std::string(account), amount});
    } else {
      running_[std::string(account)] += amount;
    }
    return {};
  }

  // --- hledger and ledger ---

  std::string HledgerLine(std::string_view line) {
    if (line.empty()) {
      return EndTransaction();
    }
    if (line.front() == ';') {
      return EndTransaction();  // a comment of the file, outside every transaction
    }
    if (line.starts_with("account ") || line.starts_with("tag ")) {
      if (std::string problem = EndTransaction(); !problem.empty()) {
        return problem;
      }
      const bool account = line.starts_with("account ");
      const std::string_view name = line.substr(account ? 8 : 4);
      if (account) {
        if (!IsHledgerAccount(name)) {
          return "the account \"" + std::string(name) + "\" is not one name to hledger";
        }
        // Declaring an hledger account again changes nothing, whereas BeancountLine reports a
        // second open.
        accounts_.emplace(std::string(name), std::string());
      } else {
        tags_.emplace(std::string(name));
      }
      return {};
    }
    // Four blanks make a posting or its comment. A line with fewer goes to HledgerHeader, where it
    // fails as a date.
    if (line.starts_with("    ")) {
      return HledgerPosting(line.substr(4));
    }
    return HledgerHeader(line);
  }

  // A name hledger and ledger read whole: it begins with a letter (not '(' or '[', which would
  // make the posting virtual), holds no two blanks in a row, no tab and no ';', and ends with no
  // blank.
  static bool IsHledgerAccount(std::string_view name) {
    if (name.empty() || !((name.front() >= 'a' && name.front() <= 'z') ||
                          (name.front() >= 'A' && name.front() <= 'Z'))) {
      return false;
    }
    // Two blanks matter because HledgerPosting ends the account at the first pair: "expenses:Petty
    // Cash" would be looked up as "expenses:Petty". The last test refuses a no-break space
    // (U+00A0).
    return name.find("  ") == std::string_view::npos && name.find('\t') == std::string_view::npos &&
           name.find(';') == std::string_view::npos && !IsBlank(name.back()) &&
           name.find("\xC2\xA0") == std::string_view::npos;
  }

  std::string HledgerHeader(std::string_view line) {
    const std::string_view date = line.substr(0, 10);
    if (!IsDate(date)) {
      return "a line that is no transaction, posting, comment or declaration";
    }
    if (std::string problem = StartTransaction(date); !problem.empty()) {
      return problem;
    }
    std::string_view rest = line.substr(10);
    if (!rest.empty() && rest.front() != ' ') {
      return "the date runs on into the description";
    }
    rest = TrimBlanks(rest);
    // Status and code are peeled off in this order: "* (7) Grocer" becomes "(7) Grocer", then
    // "Grocer". Either may be absent.
    if (!rest.empty() && (rest.front() == '*' || rest.front() == '!')) {
      rest = TrimBlanks(rest.substr(1));
    }
    if (!rest.empty() && rest.front() == '(') {
      const std::size_t close = rest.find(')');
      if (close == std::string_view::npos) {
        return "the code does not close";
      }
      rest = TrimBlanks(rest.substr(close + 1));
    }
    // The description ends at the first ';', where the transaction's comment begins; it must be
    // written with two blanks before it.
    const std::size_t semicolon = rest.find(';');
    if (semicolon != std::string_view::npos) {
      // The test for less than 2 keeps semicolon - 2 from wrapping below zero. In "Gro; cer" the
      // ';' is at 3 and the two characters before it are "ro", so it is refused.
      if (semicolon < 2 || rest.substr(semicolon - 2, 2) != "  ") {
        return "the description holds a ';'";
      }
      return CommentProblem(rest.substr(semicolon + 1), tags_);
    }
    return {};
  }

  std::string HledgerPosting(std::string_view text) {
    if (!text.empty() && text.front() == ';') {
      if (!in_transaction_) {
        return "a comment of a posting outside a transaction";
      }
      return CommentProblem(text.substr(1), tags_);
    }
    // A posting's own status, where the transaction's is not its own.
    if (text.starts_with("* ") || text.starts_with("! ")) {
      text.remove_prefix(2);
    }
    std::string_view comment;
    // The comment is cut off first, so that two blanks or a " = " inside it are not taken for the
    // gap or for an assertion.
    if (const std::size_t semicolon = text.find("  ;"); semicolon != std::string_view::npos) {
      comment = text.substr(semicolon + 3);
      text = text.substr(0, semicolon);
    }
    // One blank may be part of an hledger account name, so only two in a row end it.
    const std::size_t gap = text.find("  ");
    if (gap == std::string_view::npos) {
      return "a posting without an amount";
    }
    const std::string_view account = text.substr(0, gap);
    std::string_view figures = TrimBlanks(text.substr(gap));
    std::string_view asserted;
    // "-45.20 = -45.20" splits into amount and asserted balance. As figures is trimmed, a '=' with
    // nothing after it is not found here and fails in AmountOf instead.
    if (const std::size_t equals = figures.find(" = "); equals != std::string_view::npos) {
      asserted = figures.substr(equals + 3);
      figures = figures.substr(0, equals);
    }
    const std::optional<Decimal> amount = AmountOf(figures);
    if (!amount) {
      return "the posting's amount \"" + std::string(figures) + "\" is not -digits.dd";
    }
    // Must come before the assertion, which speaks of the balance with this posting included.
    if (std::string problem = AddPosting(account, *amount); !problem.empty()) {
      return problem;
    }
    if (!asserted.empty()) {
      // The form of the asserted balance is tested under kUnchecked too; only its value is left
      // out then.
      const std::optional<Decimal> balance = AmountOf(asserted);
      if (!balance) {
        return "the asserted balance \"" + std::string(asserted) + "\" is not -digits.dd";
      }
      if (assertions_ == Assertions::kChecked && !(running_[std::string(account)] == *balance)) {
        return "the assertion " + std::string(asserted) + " fails: the postings give " +
               running_[std::string(account)].FormatHundredths();
      }
    }
    return comment.empty() ? std::string() : CommentProblem(comment, tags_);
  }

  // --- beancount ---

  std::string BeancountLine(std::string_view line) {
    if (line.empty() || line.front() == ';') {
      return EndTransaction();
    }
    if (line.starts_with("option ")) {
      return EndTransaction();
    }
    if (line.starts_with("  ")) {
      return BeancountIndented(line.substr(2));
    }
    const std::string_view date = line.substr(0, 10);
    // The size is tested before line[10] is read, and 12 also demands at least one character after
    // the blank.
    if (!IsDate(date) || line.size() < 12 || line[10] != ' ') {
      return "a line that is no transaction, posting, comment or directive";
    }
    const std::string_view rest = line.substr(11);
    if (rest.starts_with("open ")) {
      if (std::string problem = EndTransaction(); !problem.empty()) {
        return problem;
      }
      const std::string_view name = rest.substr(5);
      if (!IsBeancountAccount(name)) {
        return "the account \"" + std::string(name) + "\" is no beancount name";
      }
      // emplace leaves an existing entry alone and reports false, which is how a second open
      // shows. The stored date is what AddPosting compares with.
      if (!accounts_.emplace(std::string(name), std::string(date)).second) {
        return "the account \"" + std::string(name) + "\" is opened twice";
      }
      return {};
    }
    if (rest.starts_with("balance ")) {
      if (std::string problem = EndTransaction(); !problem.empty()) {
        return problem;
      }
      return BeancountBalance(date, rest.substr(8));
    }
    if (rest.starts_with("* ") || rest.starts_with("! ")) {
      if (std::string problem = StartTransaction(date); !problem.empty()) {
        return problem;
      }
      std::string_view strings = rest.substr(2);
      // Takes up to two strings, each followed by one blank or the line's end. In "Gro"cer" the
      // first string closes after five characters and the 'c' behind it is reported. A header with
      // no string passes.
      for (int count = 0; count < 2 && !strings.empty(); ++count) {
        const std::optional<std::size_t> length = QuotedLength(strings);
        if (!length) {
          return "a transaction's text is not one closed string";
        }
        strings.remove_prefix(*length);
        if (!strings.empty()) {
          if (strings.front() != ' ') {
            return "a transaction's strings run together";
          }
          strings.remove_prefix(1);
        }
      }
      return strings.empty() ? std::string() : "a transaction's header holds more than two strings";
    }
    return "a directive the journal does not write";
  }

  std::string BeancountBalance(std::string_view date, std::string_view text) {
    const std::size_t gap = text.find(' ');
    const std::string_view account = text.substr(0, gap);
    // Without a blank, gap is npos and the substr(gap) below would throw, so this return has to
    // come first.
    if (gap == std::string_view::npos || !accounts_.contains(account)) {
      return "a balance directive for an account not opened";
    }
    std::string_view figures = TrimBlanks(text.substr(gap));
    if (!figures.ends_with(" USD")) {
      return "a balance directive without its currency";
    }
    // The suffixes come off from the right: "-45.20 ~ 0.00 USD" loses " USD", then " ~ 0.00", and
    // leaves "-45.20" for AmountOf.
    figures.remove_suffix(4);
    if (figures.ends_with(" ~ 0.00")) {
      figures.remove_suffix(7);
    } else {
      return "a balance directive without a tolerance of 0.00";
    }
    const std::optional<Decimal> amount = AmountOf(figures);
    if (!amount) {
      return "the balance \"" + std::string(figures) + "\" is not -digits.dd";
    }
    balances_.push_back({line_number_, std::string(date), std::string(account), *amount});
    return {};
  }

  std::string BeancountIndented(std::string_view text) {
    if (!in_transaction_) {
      return "an indented line outside a transaction";
    }
    const std::string_view trimmed = TrimBlanks(text);
    if (trimmed.starts_with(";")) {
      return {};  // a comment: beancount reads nothing in it
    }
    // Metadata: a key of small letters, ':', then one string.
    if (const std::size_t colon = trimmed.find(": "); colon != std::string_view::npos &&
                                                      !trimmed.empty() && trimmed.front() >= 'a' &&
                                                      trimmed.front() <= 'z') {
      const std::string_view key = trimmed.substr(0, colon);
      if (std::all_of(key.begin(), key.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || IsDigit(c) || c == '-' || c == '_';
          })) {
        const std::string_view value = trimmed.substr(colon + 2);
        const std::optional<std::size_t> length = QuotedLength(value);
        // The string has to fill the value, so text after its closing quote is refused as well.
        return length && *length == value.size() ? std::string()
                                                 : "metadata whose value is not one string";
      }
    }
    // A posting, perhaps with its own flag (a transfer whose other side is cleared alone) and a
    // comment after it.
    std::string_view posting = trimmed;
    if (posting.starts_with("* ") || posting.starts_with("! ")) {
      posting.remove_prefix(2);
    }
    if (const std::size_t semicolon = posting.find("  ;"); semicolon != std::string_view::npos) {
      posting = posting.substr(0, semicolon);
    }
    // One blank is enough to end the account here, since IsBeancountAccount admits no name with a
    // blank.
    const std::size_t gap = posting.find(' ');
    if (gap == std::string_view::npos) {
      return "a posting without an amount";
    }
    const std::string_view account = posting.substr(0, gap);
    std::string_view figures = TrimBlanks(posting.substr(gap));
    if (!figures.ends_with(" USD")) {
      return "a posting's amount without its currency";
    }
    figures.remove_suffix(4);
    const std::optional<Decimal> amount = AmountOf(figures);
    if (!amount) {
      return "the posting's amount \"" + std::string(figures) + "\" is not -digits.dd";
    }
    return AddPosting(account, *amount);
  }

  // Each balance directive against the postings of its account dated before it.
  std::string CheckBalanceDirectives() {
    if (assertions_ != Assertions::kChecked) {
      return {};
    }
    // Postings of one day may end up in any order, as std::sort is not stable. That does no harm:
    // the lookup below uses only the last total of a day, which holds all of them.
    std::sort(postings_.begin(), postings_.end(),
              [](const Posting& a, const Posting& b) { return a.date < b.date; });
    // For each account, the total after each posting with its date, in date order.
    std::map<std::string, std::vector<std::pair<std::string, Decimal>>, std::less<>> by_account;
    for (const Posting& posting : postings_) {
      auto& running = by_account[posting.account];
      const Decimal before = running.empty() ? Decimal() : running.back().second;
      running.emplace_back(posting.date, before + posting.amount);
    }
    for (const BalanceDirective& directive : balances_) {
      // An account without postings gets an empty list here, so begin equals end and its balance
      // is zero.
      const auto& running = by_account[directive.account];
      // Finds the first posting on or after the directive's date; the total just before it is the
      // balance. With -45.20 posted on 1998-01-02, a directive of 1998-01-03 sees -45.20, but one
      // of 1998-01-02 sees zero.
      const auto after =
          std::lower_bound(running.begin(), running.end(), directive.date,
                           [](const std::pair<std::string, Decimal>& step,
                              const std::string& date) { return step.first < date; });
      const Decimal balance = after == running.begin() ? Decimal() : std::prev(after)->second;
      if (!(balance == directive.amount)) {
        return "line " + std::to_string(directive.line) + ": the balance " +
               directive.amount.FormatHundredths() + " of " + directive.account +
               " fails: the postings before " + directive.date + " give " +
               balance.FormatHundredths();
      }
    }
    return {};
  }

  JournalForm form_;
  Assertions assertions_;
  std::size_t line_number_ = 0;
  std::map<std::string, std::string, std::less<>> accounts_;  // name, beancount's opening date
  std::set<std::string, std::less<>> tags_;
  bool in_transaction_ = false;
  std::string transaction_date_;
  Decimal transaction_sum_;
  std::size_t postings_in_transaction_ = 0;
  std::map<std::string, Decimal, std::less<>> running_;  // hledger: each account in file order
  std::vector<Posting> postings_;                        // beancount: every posting
  std::vector<BalanceDirective> balances_;
};

}  // namespace

// Builds a new Checker for each call, so declarations and balances never carry over from one
// journal to the next.
std::string CheckJournal(std::string_view journal, JournalForm form, Assertions assertions) {
  return Checker(form, assertions).Run(journal);
}

}  // namespace pellucor::fuzzing
