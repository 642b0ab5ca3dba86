// Numeric ids shared by the program's resources and its window procedures.
#pragma once

#include "pm/pm.h"

namespace pellucor {

// Resources loaded by the main frame: menu, accelerator table and icon.
inline constexpr ULONG kIdMainResources = 256;

// Controls of the main window.
inline constexpr ULONG kIdAccountList = 140;
inline constexpr ULONG kIdRegisterList = 141;
inline constexpr ULONG kIdLoadAccounts = 150;
inline constexpr ULONG kIdLoadTransactions = 151;
inline constexpr ULONG kIdViewTransactions = 152;
inline constexpr ULONG kIdExportQif = 153;
inline constexpr ULONG kIdAccountsLabel = 154;
inline constexpr ULONG kIdRegisterLabel = 155;

// Menu items and their commands.
inline constexpr ULONG kIdFilesMenu = 257;
inline constexpr ULONG kCmdExit = 258;
inline constexpr ULONG kCmdLoadFolderRegisters = 264;
inline constexpr ULONG kCmdSaveReport = 265;
// The Options menu: the program the QIF file is for, one checked at a time (in the order of
// pellucor::Program, from kCmdForGeneric on), and whether to make MYM's balances arrive there.
inline constexpr ULONG kIdOptionsMenu = 266;
inline constexpr ULONG kCmdForGeneric = 267;
inline constexpr ULONG kCmdForGnuCash = 268;
inline constexpr ULONG kCmdForSkrooge = 269;
inline constexpr ULONG kCmdForKMyMoney = 270;
inline constexpr ULONG kCmdForHomeBank = 271;
inline constexpr ULONG kCmdBalancesMym = 272;
// Correcting a mistake, and the review of every account before the export.
inline constexpr ULONG kCmdStartOver = 273;
inline constexpr ULONG kCmdRemoveRegister = 274;
inline constexpr ULONG kCmdReviewAccounts = 275;
inline constexpr ULONG kCmdGettingStarted = 276;
inline constexpr ULONG kIdHelpMenu = 261;
inline constexpr ULONG kCmdInstructions = 262;
inline constexpr ULONG kCmdProductInformation = 263;
inline constexpr ULONG kIdSeparator = 65535;
inline constexpr ULONG kIdViewMenu = 257;  // a second menu resource that nothing loads

// The product-information dialog and its items.
inline constexpr ULONG kIdProductInformationDialog = 260;
inline constexpr ULONG kIdStaticText = 9999;

// The review of the accounts and the Getting Started help: dialogs and their items.
inline constexpr ULONG kIdReviewDialog = 280;
inline constexpr ULONG kIdReviewText = 281;
inline constexpr ULONG kIdReviewAccounts = 282;
inline constexpr ULONG kIdReviewReason = 283;
inline constexpr ULONG kIdReviewEntries = 284;
inline constexpr ULONG kIdReviewSave = 285;
inline constexpr ULONG kIdGettingStartedDialog = 290;
inline constexpr ULONG kIdGettingStartedText = 291;
inline constexpr ULONG kIdGettingStartedLines = 292;

// The pop-up menu of the file dialog's directory list, its item under the pointer, its command.
inline constexpr ULONG kIdDirectoryMenu = 300;
inline constexpr ULONG kIdDirectoryMenuFirstItem = 301;
inline constexpr ULONG kCmdDirectoryMenu = 400;

// String table.
inline constexpr ULONG kStringTitle = 0;
inline constexpr ULONG kStringClassNotRegistered = 1;
inline constexpr ULONG kStringWindowsNotCreated = 2;

}  // namespace pellucor
