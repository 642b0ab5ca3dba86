// Account tables for the writer's tests, built from plain values and kept alive by one object.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mym/mym.h"
#include "qif/qif.h"

namespace pellucor::testing {

struct EntryData {
  std::string num{};
  std::string date{};
  std::string payee{};
  std::string status{};
  std::string out{};
  std::string in{};
  std::string memo{};
  std::vector<std::pair<std::string, std::string>> categories{};  // amount, name
};

struct AccountData {
  std::string name{};
  std::string type{};
  std::string credit_limit{};
  std::vector<EntryData> entries{};
};

template <std::size_t N>
void SetField(char (&field)[N], std::string_view value) {
  const std::size_t length = std::min(value.size(), N - 1);
  value.copy(field, length);
  field[length] = '\0';
}

// The records of an account table, wired together as the readers leave them.
class TestTable {
 public:
  explicit TestTable(const std::vector<AccountData>& accounts)
      : accounts_(accounts.size()), entries_(accounts.size()), categories_(accounts.size()) {
    for (std::size_t a = 0; a < accounts.size(); ++a) {
      const AccountData& data = accounts[a];
      SetField(accounts_[a].Account_Name, data.name);
      SetField(accounts_[a].Type, data.type);
      SetField(accounts_[a].Credit_Limit, data.credit_limit);
      entries_[a].resize(data.entries.size());
      categories_[a].resize(data.entries.size());
      for (std::size_t e = 0; e < data.entries.size(); ++e) {
        const EntryData& entry_data = data.entries[e];
        MYMAccount& entry = entries_[a][e];
        SetField(entry.Num, entry_data.num);
        SetField(entry.sDate, entry_data.date);
        SetField(entry.Payee, entry_data.payee);
        SetField(entry.sStatus, entry_data.status);
        SetField(entry.sOut, entry_data.out);
        SetField(entry.sIn, entry_data.in);
        SetField(entry.sMemo, entry_data.memo);
        for (const auto& [amount, name] : entry_data.categories) {
          MYMCATEGORY category{};
          SetField(category.Amount, amount);
          SetField(category.Name, name);
          categories_[a][e].push_back(category);
        }
        entry.usMYMCatNum = static_cast<std::uint16_t>(categories_[a][e].size());
        entry.MYMCat = categories_[a][e].empty() ? nullptr : categories_[a][e].data();
      }
      accounts_[a].usMYMAcctNum = static_cast<std::uint16_t>(entries_[a].size());
      accounts_[a].mymaccount = entries_[a].empty() ? nullptr : entries_[a].data();
    }
  }
  TestTable(const TestTable&) = delete;
  TestTable& operator=(const TestTable&) = delete;

  MYM* data() { return accounts_.empty() ? nullptr : accounts_.data(); }
  std::uint16_t count() const { return static_cast<std::uint16_t>(accounts_.size()); }
  MYM& account(std::size_t index) { return accounts_[index]; }

 private:
  std::vector<MYM> accounts_;
  std::vector<std::vector<MYMAccount>> entries_;
  std::vector<std::vector<std::vector<MYMCATEGORY>>> categories_;
};

// The whole QIF text of a table, as the writer renders it in memory.
inline std::string RenderQIF(TestTable& table, const TextConverter* converter = nullptr) {
  StringSink sink;
  sink.set_converter(converter);
  WriteQIF(sink, table.data(), table.count());
  return sink.failed() ? "failed: " + sink.status().message : sink.text();
}

// A text cut into its CR LF lines; a last line without CR LF is kept as it is.
inline std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    if (end == std::string_view::npos) {
      lines.emplace_back(text);
      break;
    }
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end + 2);
  }
  return lines;
}

// The lines of the transaction record of one entry of a bank account.
inline std::vector<std::string> RecordLines(const EntryData& entry) {
  TestTable table({{"A", "*Checking", "", {entry}}});
  StringSink sink;
  WriteAccount_Info(sink, &table.account(0));
  if (sink.failed()) {
    return {"failed: " + sink.status().message};
  }
  std::vector<std::string> lines = Lines(sink.text());
  lines.erase(lines.begin(), lines.begin() + 5);  // the account header and the section type line
  return lines;
}

}  // namespace pellucor::testing
