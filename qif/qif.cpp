// The QIF writer: the account list section, the register sections and their lines.

#include "qif/qif.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/quoted.h"
#include "money/decimal.h"
#include "mym/entry.h"

namespace pellucor {
namespace {

constexpr std::array<AccountType, 6> kAccountTypes = {{
    {"*Checking", "TBank", "!Type:Bank"},
    {"*Charge", "TCCard", "!Type:CCard"},
    {"*Cash", "TCash", "!Type:Cash"},
    {"*Savings", "TBank", "!Type:Bank"},
    {"*IRA/Keogh/401K", "TInvst", "!Type:Invst"},
    {"Noncash", "TOth A", "!Type:Oth A"},
}};
constexpr std::size_t kCheckingRow = 0;
constexpr std::size_t kChargeRow = 1;

// Assembles one line at a time and hands it to the sink whole, with its CR LF. Record texts are
// converted (when the sink has a converter) and may not split the line; amounts are checked and
// formatted. A failure goes to the sink, naming the record the line comes from.
class LineWriter {
 public:
  LineWriter(LineSink& sink, const MYM& account) : sink_(sink), account_(account) {}

  // The register entry that the next lines come from (null: the account itself).
  void set_entry(const MYMAccount* entry) { entry_ = entry; }

  void Line(std::string_view whole) { Begin(whole).End(); }

  LineWriter& Begin(std::string_view start) {
    line_.clear();
    line_.append(start);
    ok_ = !sink_.failed();
    return *this;
  }

  // A text produced by the writer itself (digits, "/").
  LineWriter& Raw(std::string_view text) {
    line_.append(text);
    return *this;
  }

  // A text of a record. A lone CR or LF inside it would split the QIF line, so each is written
  // as a blank.
  LineWriter& Text(std::string_view value, std::string_view what) {
    if (!ok_) {
      return *this;
    }
    const std::size_t start = line_.size();
    if (const TextConverter* converter = sink_.converter()) {
      std::string why;
      if (!converter->Append(value, &line_, &why)) {
        return Failure("cannot convert the " + std::string(what) + ": " + why);
      }
    } else {
      line_.append(value);
    }
    // Texts are short: one plain pass costs less than a search per kind of line break.
    for (std::size_t at = start; at < line_.size(); ++at) {
      if (line_[at] == '\r' || line_[at] == '\n') {
        line_[at] = ' ';
      }
    }
    return *this;
  }

  // An amount with two decimals, in at least min_width characters; text is what it was read
  // from, for the message when it is too large to be written exactly.
  LineWriter& Amount(const Decimal& value, int min_width, std::string_view what,
                     std::string_view text) {
    if (!ok_) {
      return *this;
    }
    if (!value.InRange()) {
      return Failure("the " + std::string(what) + " \"" + Escaped(text) +
                     "\" is too large to be written exactly (10^15 or more)");
    }
    line_.append(value.FormatHundredths(min_width));
    return *this;
  }

  // The amount of a record's field with two decimals, with the given sign: what Amount
  // writes for Decimal::Read(text), without building the Decimal for the plain forms that exports
  // hold.
  LineWriter& AmountOf(const char* text, AmountSign sign, std::string_view what) {
    const bool negate = sign == AmountSign::kNegated;
    const std::optional<std::int64_t> hundredths = Decimal::ReadHundredths(text);
    // A zero keeps the sign of its text ("-0.00"), which the count has lost: Decimal tells it.
    if (!ok_ || !hundredths || *hundredths == 0) {
      const Decimal value = Decimal::Read(text);
      return Amount(negate ? value.Negated() : value, 1, what, text);
    }
    // Below 10^17 in magnitude, so negating it cannot overflow.
    Decimal::AppendHundredths(negate ? -*hundredths : *hundredths, 1, &line_);
    return *this;
  }

  void End() {
    if (ok_) {
      line_.append("\r\n");
      sink_.WriteLine(line_);
    }
  }

  // Ends the line, then writes it once more with another first letter.
  void EndAndRepeatAs(char first_letter) {
    End();
    if (ok_) {
      line_[0] = first_letter;
      sink_.WriteLine(line_);
    }
  }

 private:
  LineWriter& Failure(const std::string& reason) {
    ok_ = false;
    // Record texts are shown with their control characters escaped (base/quoted.h).
    std::string where = "account \"" + Escaped(account_.Account_Name) + "\"";
    if (entry_ != nullptr) {
      where += ", entry of " + Escaped(entry_->sDate) + " to \"" + Escaped(entry_->Payee) + "\"";
    }
    sink_.Fail(where + ": " + reason);
    return *this;
  }

  LineSink& sink_;
  const MYM& account_;
  const MYMAccount* entry_ = nullptr;
  std::string line_;
  bool ok_ = true;
};

// "D" and the date: month and day as stored, the year completed to four digits. A date that is
// not three pieces separated by "/" is written as stored.
void WriteDate(LineWriter& writer, std::string_view date) {
  const std::optional<DateParts> parts = SplitDate(date);
  if (!parts) {
    writer.Begin("D").Text(date, "date").End();
    return;
  }
  writer.Begin("D")
      .Text(parts->month, "date")
      .Raw("/")
      .Text(parts->day, "date")
      .Raw("/")
      .Raw(CompletedYear(parts->year))
      .End();
}

// The credit-limit line of a charge account: its absolute value, and no line when that is zero
// (also for an empty limit or one without a number).
void WriteCreditLimit(LineWriter& writer, const MYM& mym) {
  if (!IsChargeAccount(mym)) {
    return;
  }
  const Decimal credit_limit = Decimal::Read(mym.Credit_Limit).Abs();
  if (!credit_limit.IsZero()) {
    writer.Begin("L").Amount(credit_limit, 6, "credit limit", mym.Credit_Limit).End();
  }
}

// One transaction record.
void WriteEntry(LineWriter& writer, const MYMAccount& entry) {
  writer.set_entry(&entry);
  WriteDate(writer, entry.sDate);

  const bool payment = IsPayment(entry);
  const AmountSign sign = SignOf(entry);
  const std::string_view amount_text = AmountText(entry);
  const std::string_view amount_kind = payment ? "payment" : "deposit";
  // The field itself: AmountText views all of it.
  writer.Begin("U").AmountOf(amount_text.data(), sign, amount_kind).EndAndRepeatAs('T');

  if (entry.sStatus[0] != '\0') {
    writer.Line("CX");
  }
  if (entry.Num[0] != '\0') {
    writer.Begin("N").Text(WrittenText(entry.Num), "number").End();
  }
  writer.Begin("P").Text(WrittenText(entry.Payee), "payee").End();
  if (entry.sMemo[0] != '\0') {
    writer.Begin("M").Text(WrittenText(entry.sMemo), "memo").End();
  }

  if (entry.usMYMCatNum == 1) {
    writer.Begin("L").Text(entry.MYMCat[0].Name, "category").End();
  } else if (entry.usMYMCatNum > 1) {
    // Split amounts follow the sign of the transaction: negated under a payment.
    for (std::size_t i = 0; i < entry.usMYMCatNum; ++i) {
      const MYMCATEGORY& category = entry.MYMCat[i];
      writer.Begin("S").Text(category.Name, "category").End();
      writer.Begin("$").AmountOf(category.Amount, sign, "split amount").End();
    }
  }
  writer.Line("^");
}

// The account entry that both sections write: name, type line, credit limit, "^".
void WriteAccountEntry(LineWriter& writer, const MYM& mym) {
  writer.Begin("N").Text(WrittenText(mym.Account_Name), "account name").End();
  writer.Line(LookupAccountType(mym.Type).type_line);
  WriteCreditLimit(writer, mym);
  writer.Line("^");
}

std::int32_t Result(const LineSink& sink) {
  return sink.failed() ? 1 : 0;
}

}  // namespace

const AccountType& LookupAccountType(const char* type) {
  switch (AccountKindOf(type)) {
    case AccountKind::kChecking:
      return kAccountTypes[kCheckingRow];
    case AccountKind::kCharge:
      return kAccountTypes[kChargeRow];
    case AccountKind::kCash:
      return kAccountTypes[2];
    case AccountKind::kSavings:
      return kAccountTypes[3];
    case AccountKind::kRetirement:
      return kAccountTypes[4];
    case AccountKind::kNoncash:
      return kAccountTypes[5];
  }
  return kAccountTypes[kCheckingRow];
}

bool IsChargeAccount(const MYM& mym) {
  return &LookupAccountType(mym.Type) == &kAccountTypes[kChargeRow];
}

std::int32_t WriteQIF(LineSink& hFile, const MYM* MYML, std::uint16_t mymCount) {
  hFile.WriteLine("!Option:AutoSwitch\r\n");
  WriteAccounts(hFile, MYML, mymCount);
  hFile.WriteLine("!Clear:AutoSwitch\r\n");
  for (std::size_t i = 0; i < mymCount && !hFile.failed(); ++i) {
    WriteAccount_Info(hFile, &MYML[i]);
  }
  return Result(hFile);
}

}  // namespace pellucor

std::int32_t WriteAccounts(pellucor::LineSink& hFile, const MYM* MYML, std::uint16_t MYMNum) {
  for (std::size_t i = 0; i < MYMNum && !hFile.failed(); ++i) {
    hFile.WriteLine("!Account\r\n");
    WriteQIFAccount(hFile, &MYML[i]);
  }
  return pellucor::Result(hFile);
}

std::int32_t WriteQIFAccount(pellucor::LineSink& hFile, const MYM* mym) {
  pellucor::LineWriter writer(hFile, *mym);
  pellucor::WriteAccountEntry(writer, *mym);
  return pellucor::Result(hFile);
}

std::int32_t WriteAccount_Info(pellucor::LineSink& hFile, const MYM* mym) {
  pellucor::LineWriter writer(hFile, *mym);
  writer.Line("!Account");
  pellucor::WriteAccountEntry(writer, *mym);
  writer.Line(pellucor::LookupAccountType(mym->Type).section_line);
  for (std::size_t i = 0; i < mym->usMYMAcctNum && !hFile.failed(); ++i) {
    pellucor::WriteEntry(writer, mym->mymaccount[i]);
  }
  return pellucor::Result(hFile);
}

std::int32_t ExportQIF(const char* pszFileName, const MYM* MYML, std::uint16_t mymCount,
                       pellucor::Status* status, const pellucor::ExportOptions& options) {
  const pellucor::Status result = pellucor::WriteFileSafely(
      pszFileName != nullptr ? pszFileName : "", options,
      [&](pellucor::LineSink& sink) { pellucor::WriteQIF(sink, MYML, mymCount); });
  if (status != nullptr) {
    *status = result;
  }
  return result.ok ? 0 : 1;
}
