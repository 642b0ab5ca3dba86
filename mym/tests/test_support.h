// Helpers shared by the reader tests: block counting, and plain copies of the records that compare
// and print well; the folder of a test's own is testing/temp_dir_test.h's TempDirTest.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "mym/block_usage.h"
#include "mym/mym.h"
#include "testing/files.h"
#include "testing/temp_dir_test.h"

namespace pellucor::testing {

// The blocks obtained and released since it was made.
class BlockWatch {
 public:
  std::uint64_t Obtained() const { return CurrentBlockUsage().obtained - start_.obtained; }
  std::uint64_t Released() const { return CurrentBlockUsage().released - start_.released; }
  // Every block obtained since the start has been released again.
  bool Balanced() const {
    return Obtained() == Released() && CurrentBlockUsage().live_bytes == start_.live_bytes;
  }

 private:
  BlockUsage start_ = CurrentBlockUsage();
};

// Releases a register through FreeMYMData, as the table that owns it would.
inline void ReleaseRegister(MYMAccount* entries, std::uint16_t count) {
  auto* table = static_cast<MYM*>(AllocBlock(sizeof(MYM)));
  table->mymaccount = entries;
  table->usMYMAcctNum = count;
  FreeMYMData(table, 1);
}

struct Category {
  std::string amount, name, type;
  bool operator==(const Category&) const = default;
};

struct Entry {
  std::string num, date, payee, status, out, in, balance, memo;
  std::vector<Category> categories;
  bool operator==(const Entry&) const = default;
};

struct Account {
  std::string name, number, type, last_check, transactions, reconciled, balance, credit_limit,
      current_balance;
  bool operator==(const Account&) const = default;
};

// An account with the given leading fields, the rest empty.
inline Account MakeAccount(std::vector<std::string> fields) {
  fields.resize(9);
  return {fields[0], fields[1], fields[2], fields[3], fields[4],
          fields[5], fields[6], fields[7], fields[8]};
}

inline std::vector<Entry> EntriesOf(const MYMAccount* entries, std::uint16_t count) {
  std::vector<Entry> copies;
  for (std::size_t i = 0; entries != nullptr && i < count; ++i) {
    const MYMAccount& e = entries[i];
    Entry copy{e.Num, e.sDate, e.Payee, e.sStatus, e.sOut, e.sIn, e.sBalance, e.sMemo, {}};
    for (std::size_t j = 0; j < e.usMYMCatNum; ++j) {
      copy.categories.push_back({e.MYMCat[j].Amount, e.MYMCat[j].Name, e.MYMCat[j].Type});
    }
    copies.push_back(copy);
  }
  return copies;
}

inline Account AccountOf(const MYM& a) {
  return {a.Account_Name,    a.Account_Number, a.Type,         a.Last_Chk_Num, a.Num_Trans,
          a.Last_Recon_Date, a.balance,        a.Credit_Limit, a.Cur_Bal};
}

inline void PrintTo(const Category& c, std::ostream* out) {
  *out << "{'" << c.amount << "', '" << c.name << "', '" << c.type << "'}";
}

inline void PrintTo(const Entry& e, std::ostream* out) {
  *out << "{'" << e.num << "', '" << e.date << "', '" << e.payee << "', '" << e.status << "', '"
       << e.out << "', '" << e.in << "', '" << e.balance << "', memo '" << e.memo << "', [";
  for (const Category& c : e.categories) {
    PrintTo(c, out);
  }
  *out << "]}";
}

inline void PrintTo(const Account& a, std::ostream* out) {
  *out << "{'" << a.name << "', '" << a.number << "', '" << a.type << "', '" << a.last_check
       << "', '" << a.transactions << "', '" << a.reconciled << "', '" << a.balance << "', '"
       << a.credit_limit << "', '" << a.current_balance << "'}";
}

}  // namespace pellucor::testing
