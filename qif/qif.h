// QIF: writes the account table, with every account's register, as one QIF file.
//
// The file holds an option line, the list of accounts, a clear line and one register section per
// account; every line ends with CR LF and carries the records' text byte for byte (or converted
// by a TextConverter, when one is given). Amounts are read exactly from their texts (see
// qif/decimal.h) and written with two decimals; an amount or credit limit of 10^15 or more fails
// the export. The lines go to a QifSink: ExportQIF writes them to a temporary file beside the
// target and renames it over the target only when all was written, so a failed export leaves the
// target as it was; a StringSink keeps them in memory. Reads the records of mym/ and knows
// nothing of a window or a command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "mym/mym.h"
#include "base/status.h"

namespace pellucor {

// Converts record texts into the character set of the output as they are written (for instance
// from code page 850 to UTF-8). Without one, texts are written byte for byte.
class TextConverter {
 public:
  virtual ~TextConverter() = default;
  // Appends text, converted, to *out. When text holds something that cannot be converted,
  // returns false with the reason in *why ("byte 0x81 is not a CP1252 character").
  virtual bool Append(std::string_view text, std::string* out, std::string* why) const = 0;
};

// Where the lines of a QIF file go. The writer hands over every line whole, CR LF included, in
// one call. The first failure sticks: later lines are dropped, and status() says what failed.
class QifSink {
 public:
  // target names the output in messages ("cannot write <target>: ..."): a quoted path, or words
  // such as "standard output".
  explicit QifSink(std::string target) : target_(std::move(target)) {}
  virtual ~QifSink() = default;
  QifSink(const QifSink&) = delete;
  QifSink& operator=(const QifSink&) = delete;

  void WriteLine(std::string_view line) {
    if (status_.ok) {
      Put(line);
    }
  }

  // Records that the output cannot be completed, as "cannot write <target>: <reason>", unless a
  // failure is recorded already.
  void Fail(std::string_view reason);
  // The same with a message of its own.
  void FailWithMessage(std::string message);

  bool failed() const { return !status_.ok; }
  const Status& status() const { return status_; }
  const std::string& target() const { return target_; }

  // The converter for record texts; null (the default) writes them byte for byte.
  void set_converter(const TextConverter* converter) { converter_ = converter; }
  const TextConverter* converter() const { return converter_; }

 protected:
  // Takes one line; calls Fail when it cannot.
  virtual void Put(std::string_view line) = 0;
  // Adds a note to the message of a recorded failure ("; ...").
  void AddToFailure(std::string_view note);

 private:
  std::string target_;
  Status status_;
  const TextConverter* converter_ = nullptr;
};

// Keeps the lines in memory, for a caller that puts them elsewhere only once all went well.
class StringSink final : public QifSink {
 public:
  explicit StringSink(std::string target = "the output") : QifSink(std::move(target)) {}
  const std::string& text() const { return text_; }

 private:
  void Put(std::string_view line) override { text_.append(line); }
  std::string text_;
};

// The file operations of an export, each one call, so that tests can make any of them fail.
// The defaults call the system. Each returns 0 or the errno value of the failure.
class FileOps {
 public:
  virtual ~FileOps() = default;
  // open(2) with flags (O_CREAT opens with mode 0666, less the umask); the descriptor in *fd.
  virtual int Open(const std::string& path, int flags, int* fd);
  // One write(2) of bytes; the number of bytes written in *written.
  virtual int Write(int fd, std::string_view bytes, std::size_t* written);
  // fchmod(2): gives the new file the permissions of the file it replaces.
  virtual int SetMode(int fd, unsigned mode);
  virtual int Close(int fd);
  virtual int Rename(const std::string& from, const std::string& to);
  virtual int Remove(const std::string& path);
};

struct ExportOptions {
  FileOps* file_ops = nullptr;                    // null: the system's
  const TextConverter* converter = nullptr;       // null: record texts byte for byte
  std::size_t block_size = std::size_t{1} << 16;  // lines are gathered into writes of about this
                                                  // many bytes; 0 writes every line on its own
};

// One row of the account type table: an account's Type text, the type line of its account entry
// and the line that opens its register section.
struct AccountType {
  const char* key;
  const char* type_line;
  const char* section_line;
};

// The row that a Type text selects (the whole text, ASCII letters compared without regard to
// case). A text that selects none gets the bank row.
const AccountType& LookupAccountType(const char* type);

// Whether the account's Type selects the "*Charge" row; only those accounts have a credit limit.
bool IsChargeAccount(const MYM& mym);

// Writes the whole file into hFile: option line, account list section, clear line, and one
// register section per account. Returns 0, or non-zero when hFile has failed (see its status()).
std::int32_t WriteQIF(QifSink& hFile, MYM* MYML, std::uint16_t mymCount);

}  // namespace pellucor

// Writes the whole table into pszFileName. Returns 0 when the file was written; otherwise non-zero
// with the reason in *status (when given), and the file as it was before.
std::int32_t ExportQIF(const char* pszFileName, MYM* MYML, std::uint16_t mymCount,
                       pellucor::Status* status = nullptr,
                       const pellucor::ExportOptions& options = {});

// The sections of the file. Each returns 0, or non-zero once hFile has failed. They cut trailing
// blanks off the texts they write, in the records themselves.

// The account list section (without the option and clear lines): "!Account" and an account
// entry for each of the MYMNum accounts.
std::int32_t WriteAccounts(pellucor::QifSink& hFile, MYM* MYML, std::uint16_t MYMNum);
// One account entry: name, type line, credit limit of a charge account, "^".
std::int32_t WriteQIFAccount(pellucor::QifSink& hFile, MYM* mym);
// One register section: the account header, the section type line, one record per entry.
std::int32_t WriteAccount_Info(pellucor::QifSink& hFile, MYM* mym);
