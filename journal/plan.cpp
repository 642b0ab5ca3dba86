// The plan: account names, the entries' transactions and the program's own, their order, and the
// assertions that order allows.

#include "journal/plan.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <numeric>
#include <queue>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/quoted.h"
#include "journal/names.h"
#include "journal/texts.h"
#include "money/decimal.h"
#include "money/format.h"
#include "money/sum.h"
#include "mym/entry.h"

namespace pellucor {
namespace {

using journal::Accounts;
using journal::Colons;
using journal::FieldText;
using journal::Texts;

constexpr std::uint32_t kNone = JournalPlan::kNone;

// --- The layout -----------------------------------------------------------------------------

using Entry = JournalPlan::Entry;
using Posting = JournalPlan::Posting;
using Transaction = JournalPlan::Transaction;
using Kind = JournalPlan::Kind;

// Builds one plan in one call of Run. The entries of all registers stand in a single array,
// account after account, and an entry is meant by its index there: first_entry_ of its account
// plus its place in the register. Transactions, postings, notes and words refer to one another by
// index as well, so the arrays can grow without breaking a reference. The steps share these arrays
// and accounts_, which hands out the slots of the account names.
class Planner {
 public:
  Planner(const MYM* table, std::uint16_t count, const TableCheck& check, const TableOrigin& origin,
          const JournalOptions& options, JournalPlan* plan)
      : table_(table),
        count_(table == nullptr ? 0 : count),
        check_(check),
        plan_(*plan),
        texts_(options.converter),
        accounts_(options.format) {
    // The plan is emptied first, so nothing of an earlier use stays in it. It then holds plain
    // pointers to the table and the origin, and each entry will point to its record, so both must
    // live as long as the plan is read.
    plan_ = JournalPlan();
    plan_.format = options.format;
    plan_.converter = options.converter;
    plan_.table = table;
    plan_.origin = &origin;
  }

  // The order of the steps matters: the names give MYM's accounts their slots, booking the entries
  // collects what goes to accounts without a register, the openings need those sums, and the
  // assertions need the finished order. The first failure ends the run with a half-built plan,
  // which MakeJournalPlan empties.
  Status Run() {
    // check_.accounts is indexed by the table's account numbers in the steps below, so the two
    // must have the same length.
    if (check_.accounts.size() != count_) {
      return Status::Failure("the check does not belong to this account table");
    }
    if (Status status = NameAccounts(); !status) {
      return status;
    }
    if (Status status = ReadEntries(); !status) {
      return status;
    }
    if (Status status = BuildTransactions(); !status) {
      return status;
    }
    // Transactions below this count come from the entries, those from it on are the program's own.
    // Order sorts the two runs apart by it.
    entry_transactions_ = plan_.transactions.size();
    if (Status status = AddOpenings(); !status) {
      return status;
    }
    if (Status status = AddClosing(); !status) {
      return status;
    }
    Order();
    Assert();
    // Copied at the end, since booking the entries still adds accounts, such as those of
    // categories. A posting's account is an index into this list.
    plan_.accounts.reserve(accounts_.size());
    for (std::size_t slot = 0; slot < accounts_.size(); ++slot) {
      plan_.accounts.push_back({accounts_[slot], accounts_.label(slot)});
    }
    return Status::Success();
  }

 private:
  bool Beancount() const { return plan_.format == JournalFormat::kBeancount; }

  std::string RootName(std::string_view ledger, std::string_view beancount) const {
    return std::string(Beancount() ? beancount : ledger);
  }

  const std::string& NameOf(std::size_t account) const { return plan_.bookings[account].name; }

  std::string Where(const Entry& entry) const {
    const TableOrigin::File* file = entry.account < plan_.origin->registers.size()
                                        ? &plan_.origin->registers[entry.account]
                                        : nullptr;
    if (file == nullptr || file->name.empty()) {
      return NameOf(entry.account) + "'s entry " + std::to_string(entry.index + 1);
    }
    std::string where = Escaped(file->name, OtherBytes::kEscaped);
    if (entry.index < file->lines.size()) {
      where += ":" + std::to_string(file->lines[entry.index]);
    }
    return where;
  }

  Status Failure(const Entry* entry, std::size_t account, const std::string& reason) const {
    return journal::Failure(plan_, entry, account, reason);
  }

  Status Text(std::string_view bytes, std::string* out, std::string_view what, std::size_t account,
              const Entry* entry) {
    return journal::Text(texts_, plan_, bytes, out, what, account, entry);
  }

  Status NameAccounts() {
    plan_.bookings.resize(count_);
    for (std::size_t i = 0; i < count_; ++i) {
      std::string& name = plan_.bookings[i].name;
      if (Status status = Text(table_[i].Account_Name, &name, "account name", i, nullptr);
          !status) {
        return status;
      }
      // The key holds the account's number, so two accounts with one name still get two slots: two
      // bank accounts called Savings become "assets:bank:Savings" and "assets:bank:Savings 2" in
      // the ledger form. As these are the first slots made, slot i is account i. BookEntry,
      // AddOpening and AddClosing use an account's number as its slot, so nothing may take a slot
      // before this loop.
      accounts_.Slot(
          "account\n" + std::to_string(i),
          accounts_.Name(journal::RootOf(table_[i].Type, plan_.format), name, Colons::kInName),
          name);
    }
    // The slot is taken even when no opening is booked later, so this account is in the list of
    // each finished plan.
    opening_slot_ = Special("Opening-Balances", "opening-balances", "opening balances");
    return Status::Success();
  }

  // The key starts with a word of its own, as the keys of MYM's accounts, the categories and the
  // unknown entries do. So a category that happens to be called "suspense" is not taken for this
  // account, and a later call with the same names finds the same slot.
  std::uint32_t Special(std::string_view beancount, std::string_view ledger, std::string label) {
    return Slot(std::string("program\n") + std::string(ledger),
                RootName("equity", "Equity") + ":" + std::string(Beancount() ? beancount : ledger),
                std::move(label));
  }

  std::uint32_t Slot(const std::string& key, const std::string& base, std::string label) {
    return static_cast<std::uint32_t>(accounts_.Slot(key, base, std::move(label)));
  }

  std::uint32_t Suspense() {
    return Special("Suspense", "suspense", "what MYM's registers do not say how to book");
  }

  // The account of a category line: found by its text as stored, converted only the first time.
  Status CategoryOf(const MYMCATEGORY& category, std::int64_t amount, const Entry& entry,
                    std::uint32_t* slot) {
    const std::string_view type = FieldText(category.Type);
    // A type of "I" or "E" decides by itself. With neither, the sign of the posting does: -25.00,
    // the other side of a deposit, is income, and 25.00, the other side of a payment, is an
    // expense.
    const bool income = type == "I" || (type != "E" && amount < 0);
    // The two kinds are remembered apart because one name without a type can be both: "Interest"
    // is an income account for -3.00 and an expense account for 3.00.
    auto& known = income ? income_categories_ : expense_categories_;
    const std::string_view stored = FieldText(category.Name);
    const auto found = known.find(stored);
    if (found != known.end()) {
      *slot = found->second;
      return Status::Success();
    }
    std::string name;
    if (Status status = Text(stored, &name, "category", entry.account, &entry); !status) {
      return status;
    }
    *slot = Category(name, income ? "I" : "E", amount);
    // The key is a view of the record's own bytes, which stay in place while the table lives. A
    // view of name would dangle once this call returns.
    known.emplace(stored, *slot);
    return Status::Success();
  }

  // Finds the account by its converted name, so two stored texts that convert to the same name
  // meet in one slot. CategoryOf has settled the kind already and passes "I" or "E", so for its
  // calls the sign is not asked again.
  std::uint32_t Category(std::string_view name, std::string_view type, std::int64_t amount) {
    const bool income = type == "I" || (type != "E" && amount < 0);
    const std::string key = std::string(income ? "income\n" : "expenses\n") + std::string(name);
    const auto found = categories_.find(key);
    if (found != categories_.end()) {
      return found->second;
    }
    const std::string root =
        income ? RootName("income", "Income") : RootName("expenses", "Expenses");
    const std::uint32_t slot =
        Slot("category\n" + key, accounts_.Name(root, name, Colons::kBetweenComponents),
             "category " + std::string(name));
    categories_.emplace(key, slot);
    return slot;
  }

  // The amount is that of the posting, not of the entry: a deposit of 20.00 arrives as -20.00 and
  // goes to income. A category of MYM's that is itself called "unknown" has another key, so it
  // keeps an account apart, told from this one by a number in the name of whichever is made
  // second.
  std::uint32_t Unknown(std::int64_t amount) {
    const bool income = amount < 0;
    return Slot(income ? "unknown\nincome" : "unknown\nexpenses",
                (income ? RootName("income", "Income") : RootName("expenses", "Expenses")) +
                    (Beancount() ? ":Unknown" : ":unknown"),
                "entries without a category");
  }

  bool HasRegister(std::size_t account) const {
    return check_.accounts[account].verdict != Verdict::kNoRegister;
  }

  // Reads the registers in their own order and turns dates, amounts and balances into numbers,
  // failing on the first that cannot be held exactly, so that the later steps need not read these
  // fields again. With an opening of 200.00, a first payment of 50.00 gets the amount -5000 and
  // the running balance 15000, both in hundredths.
  Status ReadEntries() {
    std::vector<Entry>& entries = plan_.entries;
    std::size_t total = 0;
    for (std::size_t i = 0; i < count_; ++i) {
      total += table_[i].usMYMAcctNum;
    }
    entries.reserve(total);
    first_entry_.reserve(count_ + 1);
    for (std::size_t i = 0; i < count_; ++i) {
      const MYM& mym = table_[i];
      // An account without entries starts where the next one does, so first_entry_[i] ==
      // first_entry_[i + 1] marks it. The element added after the loop closes the range of the
      // last account.
      first_entry_.push_back(entries.size());
      Sum running = Sum::OfHundredths(Opening(i));
      std::string_view last_date;  // of the entry before, whose day is read already
      std::optional<std::int64_t> day;
      for (std::size_t k = 0; k < mym.usMYMAcctNum; ++k) {
        Entry entry;
        entry.account = static_cast<std::uint32_t>(i);
        entry.index = static_cast<std::uint32_t>(k);
        entry.record = &mym.mymaccount[k];
        const MYMAccount& record = *entry.record;
        const std::string_view date = FieldText(record.sDate);
        // Neighbours with the same date text share one reading. The first entry of a register is
        // read whatever its text is, since an empty date would equal the empty last_date.
        if (k == 0 || date != last_date) {
          day = CalendarDayOf(date);
          last_date = date;
        }
        if (!day) {
          return Failure(&entry, i,
                         "the date \"" + Escaped(record.sDate) +
                             "\" is no day (month/day/year) that a journal can hold");
        }
        entry.day = *day;
        const bool payment = IsPayment(record);
        const std::optional<std::int64_t> amount = Decimal::ReadHundredths(AmountText(record));
        if (!amount) {
          return Failure(&entry, i,
                         std::string("the ") + (payment ? "payment" : "deposit") + " \"" +
                             Escaped(payment ? record.sOut : record.sIn) +
                             "\" is too large to be written exactly (10^15 or more)");
        }
        // Amounts are seen from the account: money out is negative, money in positive.
        entry.amount = payment ? -*amount : *amount;
        // An empty balance field leaves stated unset, and such an entry is neither counted as
        // stated nor asserted later.
        if (record.sBalance[0] != '\0') {
          entry.stated = Decimal::ReadHundredths(FieldText(record.sBalance));
          if (!entry.stated) {
            return Failure(&entry, i,
                           "the balance \"" + Escaped(record.sBalance) +
                               "\" is too large to be written exactly (10^15 or more)");
          }
          ++plan_.bookings[i].stated;
        }
        // This is the balance that the amounts give in register order, kept apart from the stated
        // one. Assert compares it with the balance in the journal's order, while the figure
        // written into the journal is the stated one.
        running += entry.amount;
        // Amounts that fit one by one can still add up to more than the journal can write, so the
        // sum is tested after each entry.
        const std::optional<std::int64_t> written = running.Written();
        if (!written) {
          return Failure(&entry, i,
                         "the running balance after it, " + FormatMoney(running) +
                             ", is too large to be written exactly (10^15 or more)");
        }
        entry.running = *written;
        entries.push_back(entry);
      }
    }
    first_entry_.push_back(entries.size());
    return Status::Success();
  }

  // The balance before an account's first entry, as the check found it.
  std::int64_t Opening(std::size_t account) const {
    const Decimal& opening = check_.accounts[account].opening;
    return opening.InRange() ? opening.WrittenHundredths() : 0;
  }

  // Walks up to the group's root, which is its own parent. On the way each element visited is
  // pointed at its grandparent, so later walks from there are shorter.
  std::size_t Find(std::size_t root) {
    while (group_[root] != root) {
      group_[root] = group_[group_[root]];
      root = group_[root];
    }
    return root;
  }

  static std::uint64_t LinkKey(std::size_t entry, std::size_t category) {
    return (static_cast<std::uint64_t>(entry) << 16) | category;
  }

  std::size_t EntryOf(const TransferLink& link) const {
    return first_entry_[link.account] + link.entry;
  }

  // The most postings an entry books: its own, one per category line (one without any), and one
  // for splits that do not add up.
  static std::size_t PostingRoom(const MYMAccount& record) {
    // No category line gives 2, one line gives 2, and three lines give 1 + 3 + 1 = 5.
    return 1 + std::max<std::size_t>(record.usMYMCatNum, 1) + (record.usMYMCatNum > 1 ? 1 : 0);
  }

  // Joins paired entries into groups, gives each group one transaction with a fixed range of
  // posting slots, and then books the entries into those ranges. The ranges are laid out
  // beforehand because the entries of a group can lie far apart in the array, in different
  // registers, while their postings must stand together.
  Status BuildTransactions() {
    std::vector<Entry>& entries = plan_.entries;
    // Transfers, by entry and category line; the two sides of a pair are one transaction.
    std::unordered_map<std::uint64_t, std::size_t> links;
    links.reserve(check_.transfers.size());
    group_.resize(entries.size());
    std::iota(group_.begin(), group_.end(), std::size_t{0});
    for (std::size_t l = 0; l < check_.transfers.size(); ++l) {
      const TransferLink& link = check_.transfers[l];
      // EntryOf would give an index in another register, or past the end, for a link that lies
      // outside the table, so such a link is passed over.
      if (link.account >= count_ || link.entry >= table_[link.account].usMYMAcctNum) {
        continue;
      }
      // Links without a partner are entered too, since BookEntry asks this map whether a category
      // line is a transfer at all.
      links.emplace(LinkKey(EntryOf(link), link.category), l);
      // A pair is joined from the link with the lower index only, so it is not handled a second
      // time from its other side.
      if (link.partner != TransferLink::kNone && link.partner > l) {
        const std::size_t a = Find(EntryOf(link));
        const std::size_t b = Find(EntryOf(check_.transfers[link.partner]));
        // The smaller index becomes the root, so the root of a group is its first entry in table
        // order. An entry with two split lines, each paired with a different entry, brings all
        // three into one transaction.
        group_[std::max(a, b)] = std::min(a, b);
      }
    }
    // The transactions, each where its first entry is, with room for the postings of all its
    // entries: so the postings take one array, obtained once.
    std::vector<Transaction>& transactions = plan_.transactions;
    transactions.reserve(entries.size() + count_ + 1);  // and the openings and the closing
    std::vector<std::uint32_t> transaction_of_group(entries.size(), kNone);
    std::vector<std::size_t> room;
    room.reserve(entries.size());
    for (std::size_t g = 0; g < entries.size(); ++g) {
      const std::size_t root = Find(g);
      // Entries are visited in ascending order, so a transaction is made at the first entry of its
      // group, which gives it its day and its lead. The other entries of the group only add their
      // room.
      if (transaction_of_group[root] == kNone) {
        transaction_of_group[root] = static_cast<std::uint32_t>(transactions.size());
        Transaction transaction;
        transaction.day = entries[g].day;
        transaction.lead = static_cast<std::uint32_t>(g);
        transaction.first = static_cast<std::uint32_t>(g);
        transactions.push_back(transaction);
        room.push_back(0);
      }
      entries[g].transaction = transaction_of_group[root];
      room[entries[g].transaction] += PostingRoom(*entries[g].record);
    }
    std::size_t total = 0;
    for (std::size_t t = 0; t < transactions.size(); ++t) {
      // The ranges follow one another: rooms of 2, 5 and 2 begin at 0, 2 and 7, with a total of 9.
      transactions[t].begin = total;
      total += room[t];
    }
    // Three more for each account: the two postings of an opening and the one of the closing.
    plan_.posting_slots.reserve(total + count_ * 3);
    // A paired transfer takes less than its room, so unused slots can stay between transactions.
    // The postings of a transaction end at begin + size, not where the next one begins.
    plan_.posting_slots.resize(total);
    plan_.whole_postings.reserve(entries.size() + count_ * 3);
    for (std::size_t g = 0; g < entries.size(); ++g) {
      // BookEntry adds no transaction, so the pointer into the array holds during the call.
      if (Status status = BookEntry(g, links, &transactions[entries[g].transaction]); !status) {
        return status;
      }
    }
    return Status::Success();
  }

  std::uint32_t Note(std::string text) {
    plan_.posting_notes.push_back(std::move(text));
    return static_cast<std::uint32_t>(plan_.posting_notes.size() - 1);
  }

  // The slot of a posting: the posting itself when a slot holds it, else its place among the
  // whole ones. (There are fewer of those than entries and category lines, whose indexes are
  // 32-bit too.)
  JournalPlan::PostingSlot SlotOf(const Posting& posting) {
    // A slot has just two 32-bit fields, with no place for an entry, a note or an assertion.
    // Amounts from -21,474,836.48 to 21,474,836.47 fit. A negative one is kept as its bit pattern,
    // -5000 as 4294962296, and must be read back through a signed 32-bit cast, as Assert does. The
    // account number kWhole is kept as the mark of a whole posting.
    if (posting.entry == kNone && posting.note == kNone && !posting.asserted &&
        posting.amount >= std::numeric_limits<std::int32_t>::min() &&
        posting.amount <= std::numeric_limits<std::int32_t>::max() &&
        posting.account != JournalPlan::PostingSlot::kWhole) {
      return {posting.account, static_cast<std::uint32_t>(posting.amount)};
    }
    plan_.whole_postings.push_back(posting);
    return {JournalPlan::PostingSlot::kWhole,
            static_cast<std::uint32_t>(plan_.whole_postings.size() - 1)};
  }

  // A posting of a transaction of the entries, into the room made for it.
  void Add(Transaction* transaction, const Posting& posting) {
    // The slot is overwritten in place, not appended, so an entry may not book more postings than
    // PostingRoom counted for it, or they would run into the next transaction's range.
    plan_.posting_slots[transaction->begin + transaction->size++] = SlotOf(posting);
  }

  Posting Last(const Transaction& transaction) const {
    return plan_.PostingAt(transaction.begin + transaction.size - 1);
  }

  JournalPlan::Words& WordsOf(Transaction* transaction) {
    // Words are made when first asked for, so a transaction about which nothing is said keeps
    // kNone. The reference returned holds only until another transaction gets its words, as that
    // can move the array.
    if (transaction->words == kNone) {
      transaction->words = static_cast<std::uint32_t>(plan_.words.size());
      plan_.words.emplace_back();
    }
    return plan_.words[transaction->words];
  }

  // A choice made in a transaction, about MYM's account (and another one it names).
  void Choose(Transaction* transaction, std::string choice, std::size_t account,
              std::size_t other = kNone) {
    WordsOf(transaction).comments.push_back(choice);
    Said(std::move(choice), account, other);
  }

  // A choice that belongs to no transaction, said at the head of the journal.
  void HeaderNote(std::string choice, std::size_t account = kNone) {
    plan_.header_notes.push_back(choice);
    Said(std::move(choice), account, kNone);
  }

  void Said(std::string choice, std::size_t account, std::size_t other) {
    plan_.choices.push_back(std::move(choice));
    for (const std::size_t about : {account, other}) {
      // kNone is no account number, so the range test passes it over. A booking keeps the index of
      // the sentence, not a copy.
      if (about < plan_.bookings.size()) {
        plan_.bookings[about].choices.push_back(plan_.choices.size() - 1);
      }
    }
  }

  // The postings of one entry: its own, and one per category line but those of a paired
  // transfer (the other side's own posting books that).
  Status BookEntry(std::size_t g, const std::unordered_map<std::uint64_t, std::size_t>& links,
                   Transaction* transaction) {
    const Entry& entry = plan_.entries[g];
    const MYMAccount& record = *entry.record;
    // The posting carries its entry's index, so SlotOf stores it whole and Assert can still mark
    // it as asserted.
    Add(transaction, {entry.amount, entry.account, static_cast<std::uint32_t>(g), kNone, false});
    const bool payment = IsPayment(record);
    // Adds up this entry's share of the transaction, with the other sides of paired transfers
    // counted in. It comes to zero when the entry balances.
    Sum booked = Sum::OfHundredths(entry.amount);
    if (record.usMYMCatNum == 0) {
      Add(transaction, {-entry.amount, Unknown(-entry.amount), kNone, kNone, false});
      return Status::Success();
    }
    Sum splits;
    for (std::size_t c = 0; c < record.usMYMCatNum; ++c) {
      const MYMCATEGORY& category = record.MYMCat[c];
      // A single category line takes the entry's full amount, and its own Amount field is not
      // read.
      std::int64_t amount = -entry.amount;
      if (record.usMYMCatNum > 1) {
        const std::int64_t split = Decimal::ReadHundredths(FieldText(category.Amount)).value_or(0);
        // Split amounts follow the direction of the entry. A payment of 100.00 with splits of
        // 60.00 and 40.00 books 60.00 and 40.00 against the entry's -100.00; a deposit with the
        // same splits books -60.00 and -40.00 against 100.00.
        amount = payment ? split : -split;
      }
      // Subtracting gives the sum the entry's own sign, so that it can be compared with
      // entry.amount directly: for that payment 0 - 60.00 - 40.00 = -100.00.
      splits -= amount;
      const auto link = links.find(LinkKey(g, c));
      if (link == links.end()) {
        std::uint32_t slot = 0;
        if (Status status = CategoryOf(category, amount, entry, &slot); !status) {
          return status;
        }
        Add(transaction, {amount, slot, kNone, kNone, false});
        const std::string_view raw = FieldText(category.Name);
        if (raw.size() > 1 && raw.front() == '[' && raw.back() != ']') {
          std::string name;
          Text(raw, &name, "category", entry.account, &entry);  // converted once already
          // Last gives the posting just added, so this must come after the Add above. It is asked
          // for the account's name as the journal has it, with the number it may have been given.
          Choose(transaction,
                 "the category " + name + " of " + Where(entry) +
                     " begins as a transfer but has no closing bracket (a name "
                     "cut to 29 characters): booked as the category " +
                     accounts_[Last(*transaction).account],
                 entry.account);
        }
        booked += amount;
        continue;
      }
      const TransferLink& transfer = check_.transfers[link->second];
      // Both entries are in this transaction, so a posting here as well would book the transfer
      // twice. The amount is still counted as booked, or it would show up as a difference of the
      // splits below.
      if (transfer.partner != TransferLink::kNone) {
        booked += amount;  // the other side's own posting
        continue;
      }
      Posting posting{amount, 0, kNone, kNone, false};
      std::string target;
      if (Status status =
              Text(FieldText(category.Name), &target, "category", entry.account, &entry);
          !status) {
        return status;
      }
      const std::string words = NameOf(entry.account) + "'s transfer of " +
                                FormatMoney(amount < 0 ? -amount : amount) +
                                (amount < 0 ? " from " : " to ") + target + " on " +
                                IsoDate(entry.day) + " (" + Where(entry) + ")";
      // This case is tested first because the cases after it use names as an account number.
      if (transfer.names == TransferLink::kNone) {
        posting.account = Suspense();
        posting.note = Note("names no account of MYM's list");
        Choose(
            transaction,
            words + " names no account of MYM's list: booked against " + accounts_[posting.account],
            entry.account);
      } else if (transfer.names == entry.account) {
        posting.account = opening_slot_;
        posting.note = Note("names its own account: an opening balance");
        Choose(transaction,
               words +
                   " names its own account, as QIF marks an opening balance: "
                   "booked against " +
                   accounts_[posting.account],
               entry.account);
      } else if (!HasRegister(transfer.names)) {
        // The account's number is its slot. The sum kept here is what AddOpenings takes off the
        // account's list balance, and the sentence about these transfers is given there, once for
        // the account.
        posting.account = static_cast<std::uint32_t>(transfer.names);
        into_unregistered_[transfer.names] += amount;
      } else {
        const std::string& other = NameOf(transfer.names);
        // A posting to the named account itself would move its running balances away from MYM's,
        // since its register has no such entry.
        posting.account = Suspense();
        posting.note = Note("the other side is not in " + other + "'s register");
        std::string choice = words;
        choice.append(" is not in the register of ")
            .append(other)
            .append(": its other side is booked against ")
            .append(accounts_[posting.account])
            .append(", so that ")
            .append(other)
            .append("'s figures hold as MYM gives them");
        Choose(transaction, std::move(choice), entry.account, transfer.names);
      }
      Add(transaction, posting);
      booked += amount;
    }
    // With a payment of 100.00 split into 60.00 and 30.00, splits is -90.00 and booked is -100.00
    // + 60.00 + 30.00 = -10.00, so 10.00 goes to the suspense account and the transaction
    // balances. A single line needs no test, as it was given the full amount.
    if (record.usMYMCatNum > 1 && !(splits == Sum::OfHundredths(entry.amount))) {
      const std::optional<std::int64_t> written = (-booked).Written();
      if (!written) {
        return Failure(&entry, entry.account,
                       "its splits add up to " + FormatMoney(splits) + ", its amount is " +
                           FormatMoney(entry.amount) +
                           ": the difference is too large to be written exactly (10^15 or more)");
      }
      const std::int64_t rest = *written;
      const Posting posting{rest, Suspense(), kNone, Note("the splits do not add up"), false};
      Choose(transaction,
             "the splits of " + Where(entry) + " add up to " + FormatMoney(splits) +
                 ", its amount is " + FormatMoney(entry.amount) + ": the difference of " +
                 FormatMoney(rest) + " is booked against " + accounts_[posting.account],
             entry.account);
      Add(transaction, posting);
    }
    return Status::Success();
  }

  // Needs the entries booked, since into_unregistered_ is complete only then. An account with a
  // register gets the opening that the check found, one without gets what its list balance leaves
  // after the transfers made to it.
  Status AddOpenings() {
    const std::vector<Entry>& entries = plan_.entries;
    if (!entries.empty()) {
      const auto [low, high] =
          std::minmax_element(entries.begin(), entries.end(),
                              [](const Entry& a, const Entry& b) { return a.day < b.day; });
      // These two days date the program's own transactions: openings of accounts without a
      // register stand on the first, the closing balances on the last.
      plan_.first_day = low->day;
      plan_.last_day = high->day;
    } else {
      HeaderNote("no register entry gives a date: the list's balances are dated " + IsoDate(0));
    }
    for (std::size_t i = 0; i < count_; ++i) {
      const AccountCheck& account = check_.accounts[i];
      const std::int64_t opening = Opening(i);
      if (HasRegister(i)) {
        if (opening == 0 || first_entry_[i] == first_entry_[i + 1]) {
          continue;
        }
        // A register need not be in date order, so the earliest day among its entries is searched
        // for. On that day the opening still comes before the entries, because Order puts openings
        // first.
        std::int64_t day = entries[first_entry_[i]].day;
        for (std::size_t g = first_entry_[i]; g < first_entry_[i + 1]; ++g) {
          day = std::min(day, entries[g].day);
        }
        const Entry& first = entries[first_entry_[i]];
        AddOpening(i, day, opening,
                   NameOf(i) + "'s register does not start at zero: its first entry's balance " +
                       FormatMoney(first.stated.value_or(0)) + " less its amount " +
                       FormatMoney(first.amount) + " is " + FormatMoney(opening) +
                       ", booked as an opening balance against " + accounts_[opening_slot_]);
        continue;
      }
      if (!account.balance) {
        continue;
      }
      if (!account.balance->InRange()) {
        return Failure(nullptr, i,
                       "its balance is too large to be written exactly (10^15 or more)");
      }
      const auto found = into_unregistered_.find(i);
      const Sum into = found == into_unregistered_.end() ? Sum() : found->second;
      const std::int64_t balance = account.balance->WrittenHundredths();
      // With a list balance of 500.00 and transfers of 120.00 into the account, the opening is
      // 380.00. The opening and the transfers then add up to the 500.00 that the closing asserts.
      const std::optional<std::int64_t> opening_balance =
          (Sum::OfHundredths(balance) - into).Written();
      if (!opening_balance) {
        return Failure(nullptr, i,
                       "the transfers that the registers make to it add up to " +
                           FormatMoney(into) +
                           ": its opening balance is too large to be written exactly (10^15 or "
                           "more)");
      }
      std::string choice = NameOf(i) + " has no register: its balance of " + FormatMoney(balance) +
                           " in MYM's list is booked as an opening balance";
      if (!into.IsZero()) {
        choice += " of " + FormatMoney(*opening_balance) + " (with the transfers of " +
                  FormatMoney(into) + " that the registers make to it)";
      }
      choice += " against " + accounts_[opening_slot_];
      // Transfers that add up to the list balance leave nothing to book. No transaction exists
      // that could carry the comment, so the sentence goes to the head of the journal.
      if (*opening_balance == 0) {
        if (into.IsZero()) {
          continue;  // nothing to book, and nothing to say
        }
        HeaderNote(
            NameOf(i) +
                " has no register: the transfers that the registers make to it give its balance "
                "of " +
                FormatMoney(balance) + " in MYM's list",
            i);
        continue;
      }
      AddOpening(i, plan_.first_day, *opening_balance, std::move(choice));
    }
    return Status::Success();
  }

  // A transaction of the program's own, its postings at the end of the array.
  Transaction Own(std::int64_t day, Kind kind, std::string title) {
    Transaction transaction;
    transaction.day = day;
    transaction.kind = kind;
    // The postings start at the present end of the array, so a transaction of this kind must get
    // all its postings before the next one is begun.
    transaction.begin = plan_.posting_slots.size();
    WordsOf(&transaction).title = std::move(title);
    return transaction;
  }

  void AddOwn(Transaction* transaction, const Posting& posting) {
    plan_.posting_slots.push_back(SlotOf(posting));
    ++transaction->size;
  }

  void AddOpening(std::size_t account, std::int64_t day, std::int64_t amount, std::string choice) {
    Transaction transaction = Own(day, Kind::kOpening, "Opening balance of " + NameOf(account));
    // For an opening this is the account's number, not an entry's index, and it keeps openings of
    // one day in table order.
    transaction.first = static_cast<std::uint32_t>(account);
    AddOwn(&transaction, {amount, static_cast<std::uint32_t>(account), kNone, kNone, false});
    AddOwn(&transaction, {-amount, opening_slot_, kNone, kNone, false});
    Choose(&transaction, std::move(choice), account);
    plan_.bookings[account].opening = amount;
    plan_.transactions.push_back(transaction);
  }

  // Makes one transaction with a posting of zero for each account that has a list balance. The
  // zero changes nothing and only carries the assertion. It must be dated on the last day and
  // sorted after the entries, so that the balance asserted includes them.
  Status AddClosing() {
    Transaction closing = Own(plan_.last_day, Kind::kClosing, "Balances of MYM's account list");
    for (std::size_t i = 0; i < count_; ++i) {
      const AccountCheck& account = check_.accounts[i];
      if (!account.balance) {
        continue;
      }
      if (!account.balance->InRange()) {
        return Failure(nullptr, i,
                       "its balance is too large to be written exactly (10^15 or more)");
      }
      // The closing posting has no entry, so AssertedBalance reads the figure from here.
      plan_.bookings[i].closing = account.balance->WrittenHundredths();
      if (account.current_balance && *account.current_balance != *account.balance) {
        Choose(&closing,
               "MYM's list gives " + NameOf(i) + " a current balance of " +
                   FormatMoney(*account.current_balance) + " besides its balance of " +
                   FormatMoney(*account.balance) + ": the balance is asserted",
               i);
      }
      AddOwn(&closing, {0, static_cast<std::uint32_t>(i), kNone, kNone, true});
    }
    // Without a balance in the list there is no posting, and the transaction is dropped.
    if (closing.size != 0) {
      plan_.transactions.push_back(closing);
    }
    return Status::Success();
  }

  // The transactions by day; within a day the openings, then the entries in an order that keeps
  // every register's order, then the list's balances.
  void Order() {
    const std::vector<Transaction>& transactions = plan_.transactions;
    const std::vector<Entry>& entries = plan_.entries;
    std::vector<std::uint32_t> order(transactions.size());
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    const auto earlier = [&transactions](std::uint32_t a, std::uint32_t b) {
      const Transaction& x = transactions[a];
      const Transaction& y = transactions[b];
      return std::tie(x.day, x.kind, x.first) < std::tie(y.day, y.kind, y.first);
    };
    // The keys are unique, so any sort gives one order. The entries' transactions (made first,
    // in table order) mostly come in it already; the program's own ones are sorted apart and
    // merged in.
    const auto middle = order.begin() + static_cast<std::ptrdiff_t>(entry_transactions_);
    for (const auto& [from, to] :
         {std::pair{order.begin(), middle}, std::pair{middle, order.end()}}) {
      if (!std::is_sorted(from, to, earlier)) {
        std::sort(from, to, earlier);
      }
    }
    std::inplace_merge(order.begin(), middle, order.end(), earlier);
    // Within a day, an entry's transaction comes after that of the entry before it in the same
    // register (of the same day).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;  // (before, after)
    std::vector<std::size_t> by_day;
    const auto by_date = [&entries](std::size_t a, std::size_t b) {
      return entries[a].day < entries[b].day;
    };
    for (std::size_t i = 0; i < count_; ++i) {
      by_day.resize(first_entry_[i + 1] - first_entry_[i]);
      std::iota(by_day.begin(), by_day.end(), first_entry_[i]);
      if (!std::is_sorted(by_day.begin(), by_day.end(), by_date)) {
        // The sort must be stable: entries of the same day keep their register order, which the
        // edges below record.
        std::stable_sort(by_day.begin(), by_day.end(), by_date);
      }
      for (std::size_t n = 1; n < by_day.size(); ++n) {
        const Entry& before = entries[by_day[n - 1]];
        const Entry& entry = entries[by_day[n]];
        // Edges between neighbours are enough, since the order of a day's entries follows through
        // the chain. Two neighbours in one transaction get none, as a transaction that waits for
        // itself would never become ready.
        if (before.day == entry.day && before.transaction != entry.transaction) {
          edges.emplace_back(before.transaction, entry.transaction);
        }
      }
    }
    std::vector<std::size_t> position(transactions.size());
    for (std::size_t n = 0; n < order.size(); ++n) {
      position[order[n]] = n;
    }
    std::vector<std::uint32_t>& ordered = plan_.order;
    ordered.clear();
    // Where the sorted order keeps every register's order already, it is the order that the
    // placing below would give: the first one ready is always the next one.
    if (std::all_of(edges.begin(), edges.end(), [&](const auto& edge) {
          return position[edge.first] < position[edge.second];
        })) {
      ordered = std::move(order);
      return;
    }
    std::vector<std::vector<std::uint32_t>> after(transactions.size());
    // Counts edges, not different transactions: when two registers both put one transaction before
    // another, the later one waits for 2, and PlaceDay takes off both.
    std::vector<std::size_t> waiting_for(transactions.size(), 0);
    for (const auto& [before, next] : edges) {
      after[before].push_back(next);
      ++waiting_for[next];
    }
    ordered.reserve(order.size());
    for (std::size_t start = 0; start < order.size();) {
      std::size_t end = start;
      const Transaction& head = transactions[order[start]];
      // Openings, entries and closing of one day are placed as separate groups, so the order of
      // the kinds is kept whatever the edges say.
      while (end < order.size() && transactions[order[end]].day == head.day &&
             transactions[order[end]].kind == head.kind) {
        ++end;
      }
      PlaceDay(order, start, end, &after, &waiting_for, &position);
      start = end;
    }
  }

  // Kahn's order of the transactions order[start, end) (one day, one kind): the one ready with
  // the first entry in table order first; where registers cross, the first of those left.
  void PlaceDay(const std::vector<std::uint32_t>& order, std::size_t start, std::size_t end,
                std::vector<std::vector<std::uint32_t>>* after,
                std::vector<std::size_t>* waiting_for, std::vector<std::size_t>* position) {
    std::vector<std::uint32_t>& ordered = plan_.order;
    if (end - start == 1) {
      ordered.push_back(order[start]);
      return;
    }
    for (std::size_t n = start; n < end; ++n) {
      (*position)[order[n]] = n;
    }
    using Item = std::pair<std::size_t, std::uint32_t>;  // (position in order, transaction)
    // The smallest position is on top, so among the ready transactions the sorted order decides.
    std::priority_queue<Item, std::vector<Item>, std::greater<>> ready;
    std::vector<bool> placed(end - start, false);
    for (std::size_t n = start; n < end; ++n) {
      if ((*waiting_for)[order[n]] == 0) {
        ready.push({n, order[n]});
      }
    }
    std::size_t next_left = start;  // the first position not yet placed, for a crossing
    for (std::size_t done = 0; done < end - start; ++done) {
      std::uint32_t t = kNone;
      while (!ready.empty() && t == kNone) {
        const Item item = ready.top();
        ready.pop();
        if (!placed[item.first - start]) {
          t = item.second;
        }
      }
      if (t == kNone) {  // the registers cross: take the first one left
        // Moves forward only, so the search for the first one left passes over each position once
        // for the whole group.
        while (placed[next_left - start]) {
          ++next_left;
        }
        t = order[next_left];
      }
      placed[(*position)[t] - start] = true;
      ordered.push_back(t);
      for (std::uint32_t next : (*after)[t]) {
        // Say one register has T1 before T2 and another T2 before T1: neither is ready, T1 is
        // taken as the first left, and that frees T2. When T2 is placed, the count of T1 falls to
        // zero too, and the test of placed keeps T1 from being queued again.
        if ((*waiting_for)[next] > 0 && --(*waiting_for)[next] == 0 &&
            !placed[(*position)[next] - start]) {
          ready.push({(*position)[next], next});
        }
      }
    }
  }

  // Puts MYM's running balance on each entry's posting where the journal's order gives the
  // balance that MYM's register order gives (always, unless a register is not in date order or
  // two registers cross within a day); says where it cannot.
  void Assert() {
    // Balances start at zero for each slot, since what an account held before its register is a
    // transaction of its own and is added on the way.
    std::vector<Sum> running(accounts_.size());
    for (std::uint32_t t : plan_.order) {
      const Transaction& transaction = plan_.transactions[t];
      for (std::size_t p = transaction.begin; p < transaction.begin + transaction.size; ++p) {
        const JournalPlan::PostingSlot slot = plan_.posting_slots[p];
        if (slot.account != JournalPlan::PostingSlot::kWhole) {
          // The cast to a signed type brings back a negative amount that SlotOf stored as
          // unsigned.
          running[slot.account] += static_cast<std::int32_t>(slot.value);
          continue;  // no entry's own posting
        }
        Posting& posting = plan_.whole_postings[slot.value];
        running[posting.account] += posting.amount;
        // Such a posting counts towards the balance but keeps its mark as it is. Those of the
        // closing were marked by AddClosing.
        if (posting.entry == kNone) {
          continue;
        }
        const Entry& entry = plan_.entries[posting.entry];
        if (!entry.stated) {
          continue;
        }
        // A register that starts at zero with 100.00 on the 5th and then 50.00 on the 3rd has
        // running balances of 100.00 and 150.00. By date the journal reaches 50.00 and then
        // 150.00, at the other entry each time, so neither is asserted and unasserted becomes 2.
        if (running[posting.account] == Sum::OfHundredths(entry.running)) {
          posting.asserted = true;
        } else {
          ++plan_.bookings[entry.account].unasserted;
        }
      }
    }
    for (std::size_t i = 0; i < count_; ++i) {
      if (const std::size_t left_out = plan_.bookings[i].unasserted; left_out != 0) {
        HeaderNote(
            std::to_string(left_out) + " of " + NameOf(i) +
                "'s running balances are not asserted: its register is not in date order, or its "
                "transfers cross those of another register within a day, and the tools take the "
                "entries by date",
            i);
      }
    }
  }

  const MYM* table_;
  std::size_t count_;
  const TableCheck& check_;
  JournalPlan& plan_;
  Texts texts_;
  Accounts accounts_;
  std::uint32_t opening_slot_ = 0;
  std::unordered_map<std::string, std::uint32_t> categories_;
  // By category text as the records store it (they outlive the plan).
  std::unordered_map<std::string_view, std::uint32_t> income_categories_;
  std::unordered_map<std::string_view, std::uint32_t> expense_categories_;
  std::vector<std::size_t> first_entry_;  // by account, and one past the last
  std::vector<std::size_t> group_;        // union-find over the entries: paired transfers
  std::size_t entry_transactions_ = 0;    // those of the entries, before the program's own
  std::unordered_map<std::size_t, Sum> into_unregistered_;  // by account
};

}  // namespace

// A transaction without words shares one empty object, so callers can go through its comments
// without a test.
const JournalPlan::Words& JournalPlan::WordsOf(const Transaction& transaction) const {
  static const Words kNoWords;
  return transaction.words == kNone ? kNoWords : words[transaction.words];
}

// An entry's posting gives the balance MYM states, not the one computed from the amounts, so that
// the tools can find a difference between them. The fallback of 0 is not reached for asserted
// postings: Assert marks only entries with a stated balance, and AddClosing stores the closing
// before it adds the posting.
std::int64_t JournalPlan::AssertedBalance(const Posting& posting) const {
  return posting.entry != kNone ? entries[posting.entry].stated.value_or(0)
                                : bookings[posting.account].closing.value_or(0);
}

Status MakeJournalPlan(const MYM* table, std::uint16_t count, const TableCheck& check,
                       const TableOrigin& origin, const JournalOptions& options,
                       JournalPlan* plan) {
  // The planner writes straight into the caller's plan, so after a failure the plan is emptied and
  // no half-built one is handed back.
  Planner planner(table, count, check, origin, options, plan);
  Status status = planner.Run();
  if (!status) {
    *plan = JournalPlan();
  }
  return status;
}

}  // namespace pellucor
