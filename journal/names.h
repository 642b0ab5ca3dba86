// The journal's account names: MYM's names and categories in the form each syntax takes, with a
// root by the account's kind, none alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "journal/plan.h"

namespace pellucor::journal {

// The root of the name of an account of MYM's Type ("assets:bank", beancount's "Assets:Bank"); a
// Type that names no kind is a checking account's.
std::string_view RootOf(std::string_view type, JournalFormat format);

// What a ":" in a name made into a journal account is: part of the name (an account's own name is
// one component) or the mark between components (a category "Auto:Fuel" is two).
enum class Colons { kInName, kBetweenComponents };

// The accounts of the journal: each has a name no other one has, found again by a key.
class Accounts {
 public:
  explicit Accounts(JournalFormat format) : format_(format) {}

  // The account of key, made with the name base (or base and a number, when another account
  // has that name) when there is none yet.
  std::size_t Slot(const std::string& key, const std::string& base, std::string label = {});

  // A name made of a root and the components of text.
  std::string Name(std::string_view root, std::string_view text, Colons colons) const;

  const std::string& operator[](std::size_t slot) const { return names_[slot]; }
  // What the account books, as the notes list it: an MYM account or category.
  const std::string& label(std::size_t slot) const { return labels_[slot]; }
  std::size_t size() const { return names_.size(); }

 private:
  JournalFormat format_;
  std::vector<std::string> names_;
  std::vector<std::string> labels_;
  std::unordered_set<std::string> used_;
  std::unordered_map<std::string, std::size_t> by_key_;
};

}  // namespace pellucor::journal
