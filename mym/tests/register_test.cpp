/*
 * Feeds register text held in memory to ParseMYMTransData and compares the result with expected
 * entries, memos and category lines. The table-driven cases go through ParseLines, which puts two
 * header lines in front and hands the text to ParseText; that one parses, copies the entries out
 * and releases the register before the cases compare them. The single tests below the tables cover
 * what is not about one line's wording: null and empty text, changes made to the buffer, the
 * 16-bit limits on counts, and the number and size of the blocks obtained.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "mym/mym.h"
#include "mym/tests/test_support.h"

namespace pellucor {
namespace {

using namespace std::string_literals;
using testing::BlockWatch;
using testing::Category;
using testing::EntriesOf;
using testing::Entry;

constexpr const char* kHeader = "Register\r\nNum,Date,Payee\r\n";

// What is left of a parse once the register has been released. The flag null keeps whether the
// parser returned a null pointer, which an empty entries vector alone would not tell.
struct ParsedRegister {
  std::vector<Entry> entries;
  std::uint16_t count = 0;
  bool null = true;
  Status status;
};

// Parses a copy of text and releases the register again.
ParsedRegister ParseText(std::string text) {
  ParsedRegister parsed;
  // A value that no test expects, so a parser that left the count unwritten would show up as 12345
  // instead of passing as 0.
  parsed.count = 12345;
  // The parser writes into the buffer, which is why text is taken by value: the caller's string,
  // or a literal behind it, stays as it was.
  MYMAccount* entries = ParseMYMTransData(text.data(), &parsed.count, &parsed.status);
  parsed.null = entries == nullptr;
  // Has to happen before the release below, because the entries are read out of the register's own
  // memory.
  parsed.entries = EntriesOf(entries, parsed.count);
  for (std::size_t i = 0; entries != nullptr && i < parsed.count; ++i) {
    EXPECT_EQ(entries[i].MYMCat == nullptr, entries[i].usMYMCatNum == 0)
        << "an entry without category lines holds null and 0";
  }
  testing::ReleaseRegister(entries, parsed.count);
  return parsed;
}

// Parses the lines below the two header lines, joined by CR LF.
std::vector<Entry> ParseLines(const std::vector<std::string>& lines) {
  std::string text = kHeader;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text += lines[i];
    // The last line gets no line end, so a case tests an unterminated final line by default. A
    // case that wants a final line end adds an empty string: {"1,", ""} becomes "1,\r\n" below the
    // headers.
    if (i + 1 < lines.size()) {
      text += "\r\n";
    }
  }
  const ParsedRegister parsed = ParseText(text);
  // EXPECT rather than ASSERT, since ASSERT can only be used in functions that return void. The
  // next check ties the pointer to the content: null exactly when there are no entries.
  EXPECT_TRUE(parsed.status.ok) << parsed.status.message;
  EXPECT_EQ(parsed.null, parsed.entries.empty());
  return parsed.entries;
}

// before, count copies of c, then after. (Built by appending: GCC 12 at -O2 and above mistakes
// "literal" + std::string(n, c) for an overlapping copy and warns with -Wrestrict.)
std::string Repeat(std::string_view before, std::size_t count, char c, std::string_view after) {
  std::string text(before);
  text.append(count, c).append(after);
  return text;
}

// Lets a case name just the leading columns. Missing ones are filled with empty strings up to
// seven, so {"1", "a"} stands for num 1, the second column a and five empty columns; values beyond
// the seventh would be dropped silently.
Entry EntryWith(std::vector<std::string> fields, std::string memo = "",
                std::vector<Category> categories = {}) {
  fields.resize(7);
  return {fields[0], fields[1],       fields[2],
          fields[3], fields[4],       fields[5],
          fields[6], std::move(memo), std::move(categories)};
}

// One row of a table: data lines without headers, and the entries they must give. The name becomes
// part of the test's name, so GoogleTest needs it to be made of letters and digits and to be
// unique within its suite instantiation.
struct RegisterCase {
  std::string name;
  std::vector<std::string> lines;
  std::vector<Entry> entries;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in its
// output; without it a failing case would be shown as raw bytes.
void PrintTo(const RegisterCase& c, std::ostream* out) {
  *out << c.name;
}

class RegisterLinesTest : public ::testing::TestWithParam<RegisterCase> {};

TEST_P(RegisterLinesTest, BuildsTheEntries) {
  EXPECT_EQ(ParseLines(GetParam().lines), GetParam().entries);
}

std::string NameOf(const ::testing::TestParamInfo<RegisterCase>& info) {
  return info.param.name;
}

// How single values are read. They are cut at 29 characters. In the 255 case, 254 blanks and the
// "a" use up the limit, so "bc" is not read and trimming leaves "a". A quote opens quoted text
// only as the very first character: "a,b" then stays whole, while a blank in front makes it split
// at the comma and lose its quotes. Text between the closing quote and the next comma is dropped,
// so a doubled quote ends the value. Trimming takes spaces, also inside quotes, but not tabs.
INSTANTIATE_TEST_SUITE_P(
    Values, RegisterLinesTest,
    ::testing::Values(
        RegisterCase{"SevenColumnsFillNumToBalance",
                     {"1,2,3,4,5,6,7,8,"},
                     {EntryWith({"1", "2", "3", "4", "5", "6", "7"})}},
        RegisterCase{
            "ValueAfterLastCommaOfEntryLineIsNoColumn", {"1,2,3"}, {EntryWith({"1", "2"})}},
        RegisterCase{
            "LongValuesAreCutTo29",
            {std::string(30, 'n') + ",d,", Repeat(",", 40, 'a', ",Food,\"E\"")},
            {EntryWith({std::string(29, 'n'), "d"}, "", {{std::string(29, 'a'), "Food", "E"}})}},
        RegisterCase{"OnlyTheFirst255CharactersAreGathered",
                     {std::string(254, ' ') + "abc,"},
                     {EntryWith({"a"})}},
        RegisterCase{"QuotedValueKeepsCommas",
                     {"\"1041\",\"12/20/97\",\"Landlord, Inc.\","},
                     {EntryWith({"1041", "12/20/97", "Landlord, Inc."})}},
        RegisterCase{"TextBehindClosingQuoteIsDropped", {"\"ab\"cd,"}, {EntryWith({"ab"})}},
        RegisterCase{"QuoteInsideUnquotedValueIsDropped", {"ab\"cd,"}, {EntryWith({"abcd"})}},
        RegisterCase{"DoubledQuoteEndsTheText", {"\"a\"\"b\",x,"}, {EntryWith({"a", "x"})}},
        RegisterCase{"EmptyQuotedValueIsEmpty", {"\"\",x,"}, {EntryWith({"", "x"})}},
        RegisterCase{
            "BlankBeforeQuoteMakesItUnquoted", {" \"a,b\",x,"}, {EntryWith({"a", "b", "x"})}},
        RegisterCase{
            "BlanksAroundValuesGo", {"  1  ,\"  d  \",   ,x,"}, {EntryWith({"1", "d", "", "x"})}},
        RegisterCase{"BytesAreKept",
                     {"\t1,Caf\x82,\xE9,", "\"\x82t\xE9\""},
                     {EntryWith({"\t1", "Caf\x82", "\xE9"}, "\x82t\xE9")}}),
    NameOf);

// How lines combine into transactions. In the plain cases a line ending in a comma starts an
// entry, and of those ending in a quote, one with a leading comma is a category line and one with
// a leading quote a memo. A line ending in neither follows the kind before it. The category type
// is the last value if that isn't empty, otherwise the third: T,"" gives T, but with just two
// values before the empty last one there is no type. The memo is cut first and trimmed second: 58
// letters and one blank make 59, and the blank then goes.
INSTANTIATE_TEST_SUITE_P(
    Transactions, RegisterLinesTest,
    ::testing::Values(RegisterCase{"TwoEntryLinesGiveTwoEntries",
                                   {"1,a,", "2,b,"},
                                   {EntryWith({"1", "a"}), EntryWith({"2", "b"})}},
                      RegisterCase{"CategoryLineFillsAmountNameType",
                                   {"1,", ",\"45.20\",\"Food\",\"E\""},
                                   {EntryWith({"1"}, "", {{"45.20", "Food", "E"}})}},
                      RegisterCase{"CategoryTypeFromTheLastValue",
                                   {"1,", ",1.00,Food,T,\"X\""},
                                   {EntryWith({"1"}, "", {{"1.00", "Food", "X"}})}},
                      RegisterCase{"CategoryTypeFromValueThreeWhenTheLastIsEmpty",
                                   {"1,", ",1.00,Food,T,\"\""},
                                   {EntryWith({"1"}, "", {{"1.00", "Food", "T"}})}},
                      RegisterCase{"CategoryWithTwoValuesAndEmptyLastHasNoType",
                                   {"1,", ",1.00,Food,\"\""},
                                   {EntryWith({"1"}, "", {{"1.00", "Food", ""}})}},
                      RegisterCase{"CategoryLinesInFileOrder",
                                   {"1,", ",\"1\",\"A\",\"E\"", ",\"2\",\"B\",\"I\""},
                                   {EntryWith({"1"}, "", {{"1", "A", "E"}, {"2", "B", "I"}})}},
                      RegisterCase{"MemoBeforeCategory",
                                   {"1,", "\"Weekly shopping\"", ",\"45.20\",\"Food\",\"E\""},
                                   {EntryWith({"1"}, "Weekly shopping", {{"45.20", "Food", "E"}})}},
                      RegisterCase{"SecondOfTwoMemoLinesWins",
                                   {"1,", "\"first\"", "\"second\"", ",\"1\",\"A\",\"E\""},
                                   {EntryWith({"1"}, "second", {{"1", "A", "E"}})}},
                      RegisterCase{"MemoIsCutTo59ThenTrimmed",
                                   {"1,", Repeat("\"", 58, 'm', "  tail\""), "2,"},
                                   {EntryWith({"1"}, std::string(58, 'm')), EntryWith({"2"})}},
                      RegisterCase{"MemoKeepsQuotedCommas",
                                   {"1,", "\"December rent, late fee waived\""},
                                   {EntryWith({"1"}, "December rent, late fee waived")}},
                      RegisterCase{"LastCategoryLineWithoutLineEndIsKept",
                                   {"1,", "2,", ",\"9\",\"Z\",\"E\""},
                                   {EntryWith({"1"}), EntryWith({"2"}, "", {{"9", "Z", "E"}})}},
                      RegisterCase{
                          "ContinuationLineIsReadLikeTheLineBefore",
                          {"1,", ",\"1\",\"A\",\"E\"", ",2.00,Rent,E"},
                          {EntryWith({"1"}, "", {{"1", "A", "E"}, {"2.00", "Rent", "E"}})}}),
    NameOf);

// Each of these would lose or invent data if read strictly line by line as first laid out.
INSTANTIATE_TEST_SUITE_P(
    NoDataLost, RegisterLinesTest,
    ::testing::Values(
        RegisterCase{"MemoFollowedByEntryLineIsKept",
                     {"1,", ",\"1\",\"A\",\"E\"", "\"Weekly shopping\"", "2,"},
                     {EntryWith({"1"}, "Weekly shopping", {{"1", "A", "E"}}), EntryWith({"2"})}},
        RegisterCase{
            "MemoAsLastLineIsKept", {"1,", "\"last memo\""}, {EntryWith({"1"}, "last memo")}},
        RegisterCase{"CategoryLinesDoNotInheritFields",
                     {"1,", ",1.00,Food,\"E\"", "2,", ",2.00,\"\""},
                     {EntryWith({"1"}, "", {{"1.00", "Food", "E"}}),
                      EntryWith({"2"}, "", {{"2.00", "", ""}})}},
        RegisterCase{"QuotedFirstCategoryValue",
                     {"1,", ",\"1,000.00\",\"Food\",\"E\""},
                     {EntryWith({"1"}, "", {{"1,000.00", "Food", "E"}})}},
        RegisterCase{"EntryLineWithTrailingBlanksStartsATransaction",
                     {"1,", ",\"1\",\"A\",\"E\"   ", "2,b,   "},
                     {EntryWith({"1"}, "", {{"1", "A", "E"}}), EntryWith({"2", "b"})}},
        RegisterCase{"BlankLinesAreNotThere",
                     {"", "1,", ",\"1\",\"A\",\"E\"", "", "   ", "\"memo\"", "",
                      ",\"2\",\"B\",\"I\"", "", "   "},
                     {EntryWith({"1"}, "memo", {{"1", "A", "E"}, {"2", "B", "I"}})}},
        RegisterCase{"FinalLineEndAddsNoCategory",
                     {"1,", ",\"1\",\"A\",\"E\"", ""},
                     {EntryWith({"1"}, "", {{"1", "A", "E"}})}},
        RegisterCase{"MemoLineValuesDoNotOverwriteTheEntry",
                     {"1,d,p,", "\"a\", b\""},
                     {EntryWith({"1", "d", "p"}, "b")}},
        RegisterCase{"FirstLineIsReadByItsOwnKind",
                     {"\"orphan memo\"", "1,"},
                     {EntryWith({}, "orphan memo"), EntryWith({"1"})}},
        RegisterCase{"ContinuationInCategoryModeKeepsItsFirstCharacter",
                     {"1,", ",\"1\",\"A\",\"E\"", "12.00,Rent,E"},
                     {EntryWith({"1"}, "", {{"1", "A", "E"}, {"12.00", "Rent", "E"}})}}),
    NameOf);

// Having no entries is not an error: the status stays ok while the pointer is null and the count
// 0. The texts cover a missing second header, blank data lines, and CR LF, LF and CR line ends.
TEST(RegisterTest, TextsWithoutDataLinesGiveNoRegister) {
  for (const std::string& text : {""s, "H1"s, "H1\r\nH2"s, "H1\r\nH2\r\n"s,
                                  "H1\r\nH2\r\n\r\n   \r\n"s, "H1\nH2\n"s, "H1\rH2\r   \r"s}) {
    const ParsedRegister parsed = ParseText(text);
    EXPECT_TRUE(parsed.null) << text;
    EXPECT_EQ(parsed.count, 0) << text;
    EXPECT_TRUE(parsed.status.ok) << text;
  }
}

TEST(RegisterTest, NullTextIsEmpty) {
  std::uint16_t count = 7;
  // Count and status start with leftovers, so the test passes only if the parser resets both even
  // when it has no text to read.
  Status status = Status::Failure("left over");
  EXPECT_EQ(ParseMYMTransData(nullptr, &count, &status), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(status.ok);
}

TEST(RegisterTest, NulByteEndsTheText) {
  // The s suffix keeps the embedded NUL and what follows it in the string. The entry numbered 3 is
  // thus really in the buffer, and a count of 2 shows that parsing stopped before it.
  const ParsedRegister parsed = ParseText(kHeader + "1,\r\n2,\0\r\n3,\r\n"s);
  ASSERT_EQ(parsed.count, 2);
  EXPECT_EQ(parsed.entries[1].num, "2");
}

TEST(RegisterTest, LinesAreCutInPlaceAndLoseTrailingBlanks) {
  std::string text = "H1\r\nH2\r\n1,  \r\n";
  std::uint16_t count = 0;
  MYMAccount* entries = ParseMYMTransData(text.data(), &count);
  // The CR of each line end and the first trailing blank become NUL, while the second blank and
  // the LF stay. Compared as a std::string, because a C string comparison would stop at the first
  // NUL.
  EXPECT_EQ(text, "H1\0\nH2\0\n1,\0 \0\n"s);
  testing::ReleaseRegister(entries, count);
}

// Builds a whole register, headers included. Each entry line fills all seven columns, with an
// empty sixth, and num counts up from 0, so a test can tell from the last num that no entry went
// missing.
std::string Register(int entries, int categories_per_entry) {
  std::string text = kHeader;
  for (int i = 0; i < entries; ++i) {
    text += std::to_string(i) + ",12/01/97,Payee,R,1.00,,2.00,\r\n";
    for (int j = 0; j < categories_per_entry; ++j) {
      text += ",\"1.00\",\"Food\",\"E\"\r\n";
    }
  }
  return text;
}

// 65535 is the largest value the 16-bit count can hold. One entry more would wrap it to 0, so the
// parser has to refuse rather than store the count.
TEST(RegisterTest, MoreThan65535TransactionsAreRefusedWhole) {
  const BlockWatch blocks;
  const ParsedRegister fits = ParseText(Register(65535, 0));
  EXPECT_EQ(fits.count, 65535);
  // Numbering starts at 0, so the 65535th entry carries 65534.
  EXPECT_EQ(fits.entries.back().num, "65534");

  // One category line per entry, so that a refusal which came after arrays had been obtained would
  // leave many blocks behind for the balance check to find.
  const ParsedRegister too_many = ParseText(Register(65536, 1));
  EXPECT_TRUE(too_many.null);
  EXPECT_EQ(too_many.count, 0);
  EXPECT_EQ(too_many.status.message, "the register holds more than 65535 transactions");
  EXPECT_TRUE(blocks.Balanced());
}

TEST(RegisterTest, MoreThan65535CategoryLinesInOneTransactionAreRefusedWhole) {
  const BlockWatch blocks;
  // Two finished entries come before the large one, so the refusal has to discard the whole
  // register and not just the transaction at fault.
  const std::string lines = Register(2, 0) + "9,\r\n";
  std::string categories;
  for (int i = 0; i < 65535; ++i) {
    categories += ",1,\"A\"\r\n";
  }
  const ParsedRegister fits = ParseText(lines + categories);
  ASSERT_EQ(fits.count, 3);
  EXPECT_EQ(fits.entries[2].categories.size(), 65535U);

  // The additional category line has no line end and still counts as number 65536.
  const ParsedRegister too_many = ParseText(lines + categories + ",1,\"A\"");
  EXPECT_TRUE(too_many.null);
  EXPECT_EQ(too_many.count, 0);
  EXPECT_EQ(too_many.status.message,
            "the register:5: a transaction holds more than 65535 category lines");
  EXPECT_TRUE(blocks.Balanced());
}

// The register is one block exactly as long as its entries, and each entry's category lines one
// block exactly as long as they are: nothing grows one element at a time, nothing is spare.
TEST(RegisterTest, ArraysAreExactBlocksObtainedOnce) {
  // 300 entries with two category lines each, one entry with none, and a last one with one: 302
  // entries, 601 category lines and 301 category arrays. The substr call removes the second set of
  // headers, which would otherwise be read as data.
  std::string text = Register(300, 2) + Register(1, 0).substr(std::string(kHeader).size()) +
                     "5,\r\n,\"1\",\"A\",\"E\"\r\n";
  const BlockWatch blocks;
  // Earlier tests in the same process may have reached a higher peak, and this parse would then
  // not move it.
  ResetPeakBlockBytes();
  const std::size_t live_before = CurrentBlockUsage().live_bytes;
  std::uint16_t count = 0;
  MYMAccount* entries = ParseMYMTransData(text.data(), &count);
  ASSERT_EQ(count, 302);
  EXPECT_EQ(blocks.Obtained(), 1U + 301U) << "the register and 301 category arrays";
  // Measured against what was live before the parse, the peak also catches a temporary counted
  // block that is released again before the parser returns.
  EXPECT_EQ(CurrentBlockUsage().peak_bytes - live_before,
            302 * sizeof(MYMAccount) + 601 * sizeof(MYMCATEGORY));
  // The entry without category lines sits between entries that have them, so its null and 0 can't
  // simply come from being last, and its neighbour must not lose its own array.
  EXPECT_EQ(entries[300].usMYMCatNum, 0);
  EXPECT_EQ(entries[300].MYMCat, nullptr);
  EXPECT_EQ(entries[301].usMYMCatNum, 1);
  testing::ReleaseRegister(entries, count);
  EXPECT_TRUE(blocks.Balanced());
}

}  // namespace
}  // namespace pellucor
