// The journal's plan: everything the journal books, laid out as the tools read it, before a word
// of either syntax is written. The writers (journal.h) turn it into text; the report reads from it
// what hledger, ledger and beancount will show.
//
// Every register entry is one transaction (a transfer that both registers hold, as the check
// pairs them, is one transaction with both entries), dated by its entry and holding a posting for
// the entry and one per category line. MYM's running balance after an entry is asserted on the
// entry's posting wherever the order the tools take the transactions in (by date; within a day
// the openings, then the entries in an order that keeps every register's order, then the list's
// balances) gives the balance that MYM's register order gives; the list's balances close the
// accounts. Where MYM's records do not say how to book something, the plan books it so that
// MYM's figures hold and says so in a choice: an opening balance for a register that does not
// start at zero or an account without a register, a suspense posting for a transfer whose other
// side is missing or splits that do not add up, and the like.
//
// The plan points into the table it was made from (an entry's record) and into the origin: both
// must outlive it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/status.h"
#include "check/check.h"
#include "io/line_sink.h"
#include "mym/mym.h"

namespace pellucor {

enum class JournalFormat {
  kLedger,     // the journal format that hledger and ledger both read
  kBeancount,  // beancount's
};

struct JournalOptions {
  JournalFormat format = JournalFormat::kLedger;
  // Converts record texts to UTF-8; null: a text that is UTF-8 is kept, any other is read as
  // code page 850.
  const TextConverter* converter = nullptr;
};

struct JournalPlan {
  static constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);

  // An account of the journal. The first ones are MYM's accounts, in the list's order (account i
  // of the table is journal account i); categories and the program's own accounts follow.
  struct Account {
    std::string name;   // as the journal names it, unique: "assets:bank:Household Checking",
                        // beancount's "Assets:Bank:Household-Checking"
    std::string label;  // what it books: an MYM account's name (in UTF-8), "category NAME", or
                        // the program's words for it ("opening balances")
  };

  // What the journal does with one account of MYM's list.
  struct Booking {
    std::string name;  // MYM's name, in UTF-8
    // The opening balance booked for it against the opening balances' account: a register's
    // balance before its first entry, or the list's balance of an account without a register
    // less the transfers that the registers make to it. None: nothing is booked.
    std::optional<std::int64_t> opening;
    // The list's balance, asserted after the last day. None: the list gives no balance.
    std::optional<std::int64_t> closing;
    std::size_t stated = 0;  // its entries that give MYM's running balance after them
    // Of those, the ones whose balance is not asserted (in either syntax): the tools take the
    // entries by date, and the register is not in date order or its transfers cross those of
    // another register within a day, so that their running balance is not MYM's there. A note
    // of the header says so.
    std::size_t unasserted = 0;
    // The choices that concern it (indexes in JournalPlan::choices): those made for its entries,
    // for a transfer whose other side it lacks, its opening, its closing and its unasserted
    // balances.
    std::vector<std::size_t> choices;
  };

  // One register entry.
  struct Entry {
    std::uint32_t account = 0;  // its MYM account (the table's index, also the journal account)
    std::uint32_t index = 0;    // in its register
    const MYMAccount* record = nullptr;
    std::int64_t day = 0;                // CalendarDayOf its date
    std::int64_t amount = 0;             // in hundredths, as the QIF writes it: a payment negative
    std::optional<std::int64_t> stated;  // MYM's running balance after it
    std::int64_t running = 0;  // the running balance after it by the amounts, in register order
    std::uint32_t transaction = kNone;
  };

  struct Posting {
    std::int64_t amount = 0;      // in hundredths
    std::uint32_t account = 0;    // the journal account
    std::uint32_t entry = kNone;  // the entry whose own posting it is
    std::uint32_t note = kNone;   // what the journal says of it, in posting_notes
    bool asserted = false;        // it asserts the balance after it: AssertedBalance
  };

  // How the plan holds a posting, in 8 bytes: a category line's posting (an account and an amount
  // of 32 bits, nothing more), as nearly every posting is, in the slot itself; any other in
  // whole_postings, which the slot names. A large register makes millions of category lines.
  struct PostingSlot {
    static constexpr std::uint32_t kWhole = kNone;  // as account: the posting is held whole

    std::uint32_t account = 0;  // the journal account, or kWhole
    std::uint32_t value = 0;    // the amount in hundredths (32 bits, two's complement), or the
                                // posting's index in whole_postings
  };
  static_assert(sizeof(PostingSlot) == 8, "a slot is taken per category line");

  enum class Kind {
    kOpening,  // an opening balance (first within its day)
    kEntries,  // register entries
    kClosing,  // the list's balances (last, on the last day)
  };

  struct Transaction {
    std::int64_t day = 0;
    Kind kind = Kind::kEntries;
    std::uint32_t lead = kNone;   // the entry whose date, payee, number and memo head it; none
                                  // for the program's own transactions
    std::uint32_t first = kNone;  // its first entry in table order (the order within a day);
                                  // the account of an opening
    std::uint32_t words = kNone;  // its title and comments, in words (most have none)
    std::size_t begin = 0;        // its postings: the slots [begin, begin + size)
    std::size_t size = 0;
  };

  // What the journal says of a transaction beyond its entries.
  struct Words {
    std::string title;                  // of the program's own transactions
    std::vector<std::string> comments;  // the choices made in it
  };

  JournalFormat format = JournalFormat::kLedger;
  const TextConverter* converter = nullptr;  // as the options gave it
  const MYM* table = nullptr;
  const TableOrigin* origin = nullptr;

  std::vector<Account> accounts;
  std::vector<Booking> bookings;  // by MYM account
  std::vector<Entry> entries;     // every register entry, in table order
  std::vector<Transaction> transactions;
  std::vector<std::uint32_t> order;        // the transactions in the order the journal writes them
  std::vector<PostingSlot> posting_slots;  // the transactions' postings (Transaction::begin)
  std::vector<Posting> whole_postings;     // those that a slot cannot hold
  std::vector<Words> words;                // Transaction::words
  std::vector<std::string> posting_notes;  // Posting::note
  std::int64_t first_day = 0;  // of the entries (the day the accounts open), 0 without any
  std::int64_t last_day = 0;   // of the entries: the list's balances are asserted after it
  // Every choice made where the records do not say how to book something, one sentence each, in
  // the order they were made; header_notes are those that belong to no transaction (the journal
  // says them at its head).
  std::vector<std::string> choices;
  std::vector<std::string> header_notes;

  // The posting of a slot.
  Posting PostingAt(std::size_t slot) const {
    const PostingSlot& held = posting_slots[slot];
    if (held.account == PostingSlot::kWhole) {
      return whole_postings[held.value];
    }
    return {.amount = static_cast<std::int32_t>(held.value), .account = held.account};
  }

  // The postings of a transaction, in order, each given as a Posting.
  class Postings {
   public:
    class Iterator {
     public:
      using value_type = Posting;
      using difference_type = std::ptrdiff_t;
      Iterator() = default;
      Iterator(const JournalPlan* plan, std::size_t slot) : plan_(plan), slot_(slot) {}
      Posting operator*() const { return plan_->PostingAt(slot_); }
      Iterator& operator++() {
        ++slot_;
        return *this;
      }
      Iterator operator++(int) {
        Iterator before = *this;
        ++slot_;
        return before;
      }
      bool operator==(const Iterator&) const = default;

     private:
      const JournalPlan* plan_ = nullptr;
      std::size_t slot_ = 0;
    };
    Postings(const JournalPlan* plan, std::size_t begin, std::size_t size)
        : plan_(plan), begin_(begin), size_(size) {}
    Iterator begin() const { return {plan_, begin_}; }
    Iterator end() const { return {plan_, begin_ + size_}; }
    std::size_t size() const { return size_; }

   private:
    const JournalPlan* plan_;
    std::size_t begin_;
    std::size_t size_;
  };
  Postings PostingsOf(const Transaction& transaction) const {
    return {this, transaction.begin, transaction.size};
  }
  // The title and comments of a transaction (empty ones for most).
  const Words& WordsOf(const Transaction& transaction) const;
  // The balance an asserting posting asserts: MYM's running balance after its entry, or the
  // list's balance in the closing transaction.
  std::int64_t AssertedBalance(const Posting& posting) const;
};

// Lays out the journal of the table. check is the table's check (CheckTable), whose transfer
// pairing it uses; origin names the files and lines the choices and failures speak of. Fails on a
// record the journal cannot hold, naming its file and line: an amount of 10^15 or more, a date
// that is no day, a name that cannot be converted. (Payees, memos and numbers are converted as
// they are written.)
Status MakeJournalPlan(const MYM* table, std::uint16_t count, const TableCheck& check,
                       const TableOrigin& origin, const JournalOptions& options, JournalPlan* plan);

}  // namespace pellucor
