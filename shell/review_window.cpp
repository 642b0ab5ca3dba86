// The review of every account before the export (Files > Review Accounts, and the export dialog's
// Review Accounts button), and the Getting Started help: two dialogs of lists with headings.
//
// The review shows what the report says, from the same conversion: one row per account with
// MYM's balance and entries and what the chosen program (or finance programs) will show; the
// selected account's reason and what to do; and its entries with MYM's running balance beside
// the computed one, the first entry where they part marked and selected.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/quoted.h"
#include "conversion/report.h"
#include "conversion/review.h"
#include "shell/ids.h"
#include "shell/shell.h"

namespace pellucor {
namespace {

// A review is computed in full before its dialog opens: ReviewAccounts prepares the loaded data,
// stores the result in a local ReviewState and points open_review at it while the modal dialog
// runs. WM_INITDLG then fills the accounts list and selects a row, and that selection, like each
// later one by the user, comes back as WM_CONTROL and makes ShowAccount rebuild the reason and the
// entries. Row numbers in the accounts list serve directly as indexes into the review's accounts,
// so the list must keep their order. The Getting Started dialog shares only the list helper and
// needs no state.
constexpr PCSZ kCaption = "Review Accounts";
constexpr ULONG kBoxId = 7;

// Column widths of the two lists, in characters of their fixed-pitch font.
constexpr std::size_t kNameWidth = 24;
// The "will show" column uses this width plus 2, in the heading and in the rows alike. An account
// row is thus 24 + 14 + 8 + 16 + 8 = 70 characters before its last word, if no value is too wide.
constexpr std::size_t kBalanceWidth = 14;
constexpr std::size_t kCountWidth = 8;
constexpr std::size_t kDateWidth = 8;
constexpr std::size_t kNumberWidth = 6;
// A longer payee is shown whole and pushes the amounts of its own row to the right.
constexpr std::size_t kPayeeWidth = 22;
constexpr std::size_t kAmountWidth = 10;
// An entry row takes 8 + 1 + 6 + 1 + 22 + 10 + 10 + 12 + 12 = 82 characters, and the mark adds 3.
constexpr std::size_t kRunningWidth = 12;
// The leading blank keeps the mark off the last balance; ShowAccount drops it with substr(1) when
// it explains the mark in the reason text.
constexpr std::string_view kMark = " <<";

// The text followed, or preceded, by blanks up to width; never cut.
std::string Left(std::string_view text, std::size_t width) {
  std::string padded(text);
  // The sizes are unsigned, so subtracting without this test would wrap to a huge count for a text
  // wider than its column.
  if (padded.size() < width) {
    padded.append(width - padded.size(), ' ');
  }
  return padded;
}
std::string Right(std::string_view text, std::size_t width) {
  // Right("12.50", 10) gives five blanks and then the text. A text of ten characters or more gets
  // none, and so touches the column before it.
  return std::string(text.size() < width ? width - text.size() : 0, ' ') + std::string(text);
}

// What the review dialog shows while it is open.
struct ReviewState {
  // The owner window handed to SaveReport when the report is saved from inside the dialog.
  HWND client = NULLHANDLE;
  ExportFormat format = ExportFormat::kQif;  // of the file reviewed, and of the report saved
  Review review;
};
// How the dialog procedure reaches the state. It points to a local of ReviewAccounts and is null
// when no review is open, so the procedure tests it before each use.
ReviewState* open_review = nullptr;

// Inserts all lines with a single message. The array holds pointers into the caller's strings,
// which is enough because WinSendMsg returns only after the list has handled the message.
void AddLines(HWND list, const std::vector<std::string>& lines) {
  std::vector<PCSZ> texts;
  texts.reserve(lines.size());
  for (const std::string& line : lines) {
    texts.push_back(line.c_str());
  }
  // LIT_END appends the lines in the order given, without sorting, so a line's index in the vector
  // is also its row in a list that was empty before.
  LBOXINFO where{LIT_END, static_cast<ULONG>(texts.size()), 0, 0};
  WinSendMsg(list, LM_INSERTMULTITEMS, MPFROMP(&where), MPFROMP(texts.data()));
}

void SetHeading(HWND list, const std::string& heading) {
  WinSendMsg(list, LM_SETHEADING, MPFROMP(heading.c_str()), MPVOID);
}

// The reason line and the entries of the account on line `row` of the accounts list.
void ShowAccount(HWND dialog, const ReviewState& state, std::size_t row) {
  const HWND entries_list = WinWindowFromID(dialog, kIdReviewEntries);
  // Clearing comes before the range check, so a row without an account leaves an empty list and
  // not the entries of the account shown earlier.
  WinSendMsg(entries_list, LM_DELETEALL, MPVOID, MPVOID);
  if (row >= state.review.accounts.size()) {
    return;
  }
  const AccountReview& account = state.review.accounts[row];
  // The sentence for an agreeing account is left without its full stop, because the next step ends
  // it according to the number of fixes. The one for a differing account ends with the action to
  // take.
  std::string said =
      account.agrees
          ? Escaped(account.name) + ": as MYM shows it, " + account.mym_balance + " in " +
                account.mym_entries + " entries"
          : Escaped(account.name) + ": " + Escaped(account.reason) + ". To do: " + account.action;
  // With no fixes the sentence just gets its full stop. One fix uses the singular, and three give
  // "; 3 records of the file were written for it (Save as Report lists each)."
  if (account.agrees) {
    said +=
        account.fixes == 0 ? std::string(".")
        : account.fixes == 1
            ? std::string("; 1 record of the file was written for it (Save as Report lists it).")
            : "; " + std::to_string(account.fixes) +
                  " records of the file were written for it (Save as Report lists each).";
  }
  // The entries are computed from the loaded data at each selection and are not kept in the
  // review. The same row number picks the account in both, so the two must list accounts in the
  // same order.
  const std::vector<EntryReview> entries = EntriesOf(Loaded(), row);
  std::vector<std::string> lines;
  lines.reserve(entries.size());
  std::optional<std::size_t> marked;
  for (const EntryReview& entry : entries) {
    std::string line = Left(entry.date, kDateWidth) + " " + Left(entry.number, kNumberWidth) + " " +
                       Left(entry.payee, kPayeeWidth) + Right(entry.payment, kAmountWidth) +
                       Right(entry.deposit, kAmountWidth) +
                       Right(entry.mym_balance, kRunningWidth) +
                       Right(entry.computed, kRunningWidth);
    // The size is read before the line is added, so it is the index this line is about to get:
    // with four lines already there, the marked one is row 4.
    if (entry.first_difference) {
      line += kMark;
      marked = lines.size();
    }
    lines.push_back(std::move(line));
  }
  if (marked) {
    said +=
        "\n" + std::string(kMark.substr(1)) + " marks the first entry whose two balances differ.";
  }
  WinSetWindowText(WinWindowFromID(dialog, kIdReviewReason), said.c_str());
  AddLines(entries_list, lines);
  // The row can be selected only once it has been inserted. The notification this causes carries
  // the entries list's id, which ReviewDlgProc ignores, so it does not lead back here.
  if (marked) {
    WinSendMsg(entries_list, LM_SELECTITEM, MPFROMSHORT(*marked), MPFROMLONG(TRUE));
  }
}

// The selection has to come last: it triggers ShowAccount through WM_CONTROL, which fills the
// other list and the reason text.
void FillReview(HWND dialog, const ReviewState& state) {
  const Review& review = state.review;
  // Chooses only the heading of the last count: "splits" when the review is for one chosen
  // program, "entries" for a journal or for finance programs in general.
  const bool splits = review.target == ReportTarget::kProgram;
  // Completes the phrase "and as ..." in the introduction. If the program's name is GnuCash, the
  // text reads "as GnuCash will show it once imported".
  const std::string shown = review.target == ReportTarget::kFinancePrograms
                                ? "finance programs will show it once imported"
                            : review.target == ReportTarget::kJournal
                                ? review.program + " will show it from the journal"
                                : review.program + " will show it once imported";
  const std::string intro =
      "Each account as MYM shows it and as " + shown + ": " + std::to_string(review.agreeing) +
      " of " + std::to_string(review.listed) +
      " agree. Select an account with the arrow keys to see its entries below; Tab moves on.";
  WinSetWindowText(WinWindowFromID(dialog, kIdReviewText), intro.c_str());
  const HWND accounts = WinWindowFromID(dialog, kIdReviewAccounts);
  // The heading is built with the same helpers and widths as the rows below it, so a change to a
  // column has to be made in both places.
  SetHeading(accounts, Left("Account", kNameWidth) + Right("MYM's balance", kBalanceWidth) +
                           Right("entries", kCountWidth) + Right("will show", kBalanceWidth + 2) +
                           Right(splits ? "splits" : "entries", kCountWidth) + "  as MYM");
  std::vector<std::string> lines;
  std::optional<std::size_t> first_differing;
  for (const AccountReview& account : review.accounts) {
    // Remembers the first such row only. The test looks at agreement alone, so an account whose
    // row says "created" is picked too if it does not agree.
    if (!account.agrees && !first_differing) {
      first_differing = lines.size();
    }
    // "created" is tested first and hides whether the account agrees; "yes" and "differs" are for
    // the other accounts.
    lines.push_back(Left(account.name, kNameWidth) + Right(account.mym_balance, kBalanceWidth) +
                    Right(account.mym_entries, kCountWidth) +
                    Right(account.shown_balance, kBalanceWidth + 2) +
                    Right(account.shown_entries, kCountWidth) +
                    (account.created  ? "  created"
                     : account.agrees ? "  yes"
                                      : "  differs"));
  }
  AddLines(accounts, lines);
  SetHeading(WinWindowFromID(dialog, kIdReviewEntries),
             Left("Date", kDateWidth) + " " + Left("Number", kNumberWidth) + " " +
                 Left("Payee", kPayeeWidth) + Right("Payment", kAmountWidth) +
                 Right("Deposit", kAmountWidth) + Right("MYM balance", kRunningWidth) +
                 Right("Computed", kRunningWidth));
  // The first account that differs is selected at the start (the selection shows its entries).
  WinSendMsg(accounts, LM_SELECTITEM, MPFROMSHORT(first_differing.value_or(0)), MPFROMLONG(TRUE));
  // With the focus on the list the arrow keys work at once. WM_INITDLG returns TRUE because of
  // this call; FALSE would let the dialog give the focus to its own first choice.
  WinSetFocus(HWND_DESKTOP, accounts);
}

MRESULT ReviewDlgProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      if (open_review != nullptr) {
        FillReview(dialog, *open_review);
      }
      return TRUE;  // the focus is set
    case WM_CONTROL:
      // Only a changed selection in the accounts list counts; other notifications, and those of
      // the entries list, are dropped.
      if (SHORT1FROMMP(mp1) == kIdReviewAccounts && SHORT2FROMMP(mp1) == LN_SELECT &&
          open_review != nullptr) {
        // With nothing selected the list answers LIT_NONE, which is -1. The cast to a signed SHORT
        // brings that back from the unsigned 65535, so the test below can skip it.
        const auto row = static_cast<SHORT>(
            SHORT1FROMMR(WinSendMsg(WinWindowFromID(dialog, kIdReviewAccounts), LM_QUERYSELECTION,
                                    MPFROMSHORT(LIT_FIRST), MPVOID)));
        if (row >= 0) {
          ShowAccount(dialog, *open_review, static_cast<std::size_t>(row));
        }
      }
      return 0;
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case kIdReviewSave:
          // The report is saved in the format that was reviewed, and the dialog stays open.
          if (open_review != nullptr) {
            SaveReport(open_review->client, open_review->format);
          }
          // Pressing the button moved the focus to it; giving it back lets the user go on through
          // the accounts with the arrow keys.
          WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, kIdReviewAccounts));
          return 0;
        // Close and Esc do the same. The id is passed on as the dialog's result, which
        // ReviewAccounts does not use.
        case DID_OK:
        case DID_CANCEL:
          WinDismissDlg(dialog, SHORT1FROMMP(mp1));
          return 0;
        // Other commands end here, because the default dialog procedure would close the dialog on
        // them.
        default:
          return 0;
      }
    default:
      return WinDefDlgProc(dialog, msg, mp1, mp2);
  }
}

// Wraps the help text to the list's width when the dialog opens and shows each resulting line as a
// row, so the text scrolls with the arrow keys. There is nothing to save or read back.
MRESULT GettingStartedDlgProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: {
      const HWND list = WinWindowFromID(dialog, kIdGettingStartedLines);
      std::vector<std::string> lines;
      const std::string wrapped = WrappedLines(kGettingStarted, kGettingStartedColumns);
      std::size_t start = 0;
      // Splits at each line break and keeps empty lines: "a\n\nb" gives "a", an empty line and
      // "b". As start may equal the size, a text ending in a line break yields a last empty line,
      // and an empty text yields one.
      while (start <= wrapped.size()) {
        const std::size_t end = wrapped.find('\n', start);
        lines.push_back(
            wrapped.substr(start, end == std::string::npos ? std::string::npos : end - start));
        // No further break means that the rest of the text has just been added.
        if (end == std::string::npos) {
          break;
        }
        start = end + 1;
      }
      AddLines(list, lines);
      WinSetFocus(HWND_DESKTOP, list);
      return TRUE;
    }
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == DID_OK || SHORT1FROMMP(mp1) == DID_CANCEL) {
        WinDismissDlg(dialog, SHORT1FROMMP(mp1));
      }
      return 0;
    default:
      return WinDefDlgProc(dialog, msg, mp1, mp2);
  }
}

void Tell(HWND client, const std::string& text, ULONG icon) {
  WinMessageBox(HWND_DESKTOP, client, text.c_str(), kCaption, kBoxId, MB_OK | icon | MB_MOVEABLE);
}

}  // namespace

// Writes to *review only on success. On failure the status carries the message, and the caller's
// review stays as it was.
Status PrepareReview(Review* review, ExportFormat format) {
  if (!Loaded().loaded()) {
    return Status::Failure("Load the account list first: the review is about its accounts.");
  }
  // The steps of the export as the Options menu has it, in their one order; a journal is for no
  // program and proves MYM's balances itself.
  if (Status status = Loaded().Prepare(RunChoiceFor(format)); !status) {
    return status;
  }
  *review = ReviewOf(Loaded().Model());
  return Status::Success();
}

// Returns only when the dialog has been closed, or at once after a message if the review could not
// be prepared.
void ReviewAccounts(HWND client, ExportFormat format) {
  ReviewState state{client, format, {}};
  // Paints what is still pending in the window first, since it handles no messages while the
  // conversion below runs.
  WinUpdateWindow(client);
  if (Status status = PrepareReview(&state.review, format); !status) {
    // An account list not yet loaded is a step still to be done and gets the information icon; a
    // failure with loaded data is shown as an error.
    Tell(client, PersonWords(status.message), Loaded().loaded() ? MB_ERROR : MB_INFORMATION);
    return;
  }
  // The earlier pointer is kept and put back afterwards, so a review opened while another is still
  // open does not leave the outer one without its state.
  ReviewState* const outer = open_review;
  open_review = &state;
  // The call is modal, which keeps the local state alive for as long as the dialog can read it.
  // The null module handle means that the template comes from the program's own resources.
  WinDlgBox(HWND_DESKTOP, client, ReviewDlgProc, NULLHANDLE, kIdReviewDialog, &state);
  open_review = outer;
  // A null region stands for the whole window, so everything the dialog covered is painted again.
  WinInvalidateRegion(client, NULLHANDLE, FALSE);
}

void ShowGettingStarted(HWND client) {
  WinDlgBox(HWND_DESKTOP, client, GettingStartedDlgProc, NULLHANDLE, kIdGettingStartedDialog,
            nullptr);
  WinInvalidateRegion(client, NULLHANDLE, FALSE);
}

// The pieces join into one text, so a piece that ends in mid-sentence needs its closing blank.
// Line breaks are written only where a paragraph or step ends; the dialog does the wrapping. Menu
// items are quoted by their labels, such as Files > Start Over, so renaming one in the resources
// means changing it here too.
const char* const kGettingStarted =
    "From MYM's exports to your finance program, in five steps:\n"
    "1. Load MYM Accounts: choose the account list that MYM exported (accounts.csv, say).\n"
    "2. Load the registers: Files > Load Every Register of the List's Folder takes every register "
    "beside the list at once; or select an account, press Load MYM Transactions and choose its "
    "register. A mistake is undone with Files > Remove Register (the selected account's) or "
    "Files > Start Over (everything).\n"
    "3. Options: choose the program that will import the file. Generic QIF writes the file as "
    "MYM's records are; QIF for GnuCash, skrooge, KMyMoney or HomeBank makes the review, the boxes "
    "and the report speak of that program. Make MYM's Balances Arrive writes what that program "
    "needs to show MYM's balances (opening balances, the other side of a transfer held once), "
    "each listed in the report.\n"
    "4. Files > Review Accounts: each account as MYM shows it and as the program will; select one "
    "to see its entries with MYM's running balance beside the computed one. Ctrl+C copies the "
    "selected line; Save as Report saves the whole report.\n"
    "5. Export to QIF: type the file's name (.qif is added to a name without one), or choose a "
    "journal for hledger and ledger, or a beancount file, under Type of file.\n"
    "\n"
    "Then, in the program:\n"
    "- GnuCash: File > Import > Import QIF, choose the file; when asked for the date format, "
    "choose m-d-y (MYM writes month, day, year).\n"
    "- skrooge: Import > QIF, choose the file.\n"
    "- KMyMoney: File > Import > QIF; in the QIF profile choose the date order month, day, "
    "year.\n"
    "- HomeBank: File > Import, choose the file; then set each account's type.\n"
    "- hledger or ledger: hledger -f FILE balance, ledger -f FILE balance; beancount: bean-check "
    "FILE. The journal asserts MYM's balances, so a difference stops the check.\n"
    "\n"
    "Check first the accounts that the review shows as differing, then the account with the most "
    "entries: its balance should be MYM's.";

}  // namespace pellucor
