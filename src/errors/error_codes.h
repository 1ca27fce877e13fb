// The error numbers that this program raises, and the failures without a number.
#pragma once

#include "errors/run_error.h"

namespace zk::err {

// Codes up to 255 find their text under 1000h plus the number, so 5 is looked up as 1005h. A code
// added here needs its own entry in the message table, or the report shows "Unprintable error".
inline constexpr ErrorCode illegalFunctionCall = 5;
inline constexpr ErrorCode overflow = 6;
inline constexpr ErrorCode outOfMemory = 7;
inline constexpr ErrorCode divisionByZero = 11;
inline constexpr ErrorCode typeMismatch = 13;
inline constexpr ErrorCode outOfStringSpace = 14;
inline constexpr ErrorCode deviceTimeout = 24;
inline constexpr ErrorCode deviceFault = 25;
inline constexpr ErrorCode outOfPaper = 27;
inline constexpr ErrorCode badFileNameOrNumber = 52;
inline constexpr ErrorCode fileNotFound = 53;
inline constexpr ErrorCode badFileMode = 54;
inline constexpr ErrorCode fileAlreadyOpen = 55;
inline constexpr ErrorCode deviceIoError = 57;
inline constexpr ErrorCode diskFull = 61;
inline constexpr ErrorCode inputPastEndOfFile = 62;
inline constexpr ErrorCode badFileName = 64;
inline constexpr ErrorCode tooManyFiles = 67;
inline constexpr ErrorCode deviceUnavailable = 68;
inline constexpr ErrorCode permissionDenied = 70;
inline constexpr ErrorCode diskNotReady = 71;
inline constexpr ErrorCode diskMediaError = 72;
inline constexpr ErrorCode pathFileAccessError = 75;
inline constexpr ErrorCode pathNotFound = 76;

// Failures without a number.
inline constexpr ErrorCode stringSpaceCorrupt = 0x9000;
// This code and the two below it are the ones isMessageOnlyFailure picks out, so a change here
// changes the report's form as well. stringSpaceCorrupt is not among them and is reported with
// line and address.
inline constexpr ErrorCode requiresDos210 = 0x9800;
inline constexpr ErrorCode dosMemoryArenaError = 0x9803;
inline constexpr ErrorCode farHeapCorrupt = 0x9804;

}  // namespace zk::err
