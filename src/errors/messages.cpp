/*
 * Keeps the texts in one constant table sorted by key and finds them by binary search.
 * errorMessage turns an error code into a key and passes it to messageText, which also serves the
 * fixed words of the report directly. The returned views point at string literals, so they stay
 * valid for the whole run and nothing is copied.
 */
#include "errors/messages.h"

#include <algorithm>
#include <array>

namespace zk {
namespace {

// The text must be a string literal, because messageText returns a view of it and RunError::what
// hands its data on as a C string.
struct Entry {
  MessageKey key;
  const char* text;
};

// Error 53 gets key 1035h. The offset keeps the numbered errors below the report words at 8007h
// and the failures from 9000h up, so the table falls into three ascending groups.
constexpr MessageKey numbered(int n) {
  return static_cast<MessageKey>(0x1000 + n);
}

// Sorted by key.
constexpr std::array kMessages{
    Entry{numbered(2), "Syntax error"},
    Entry{numbered(3), "RETURN without GOSUB"},
    Entry{numbered(4), "Out of DATA"},
    Entry{numbered(5), "Illegal function call"},
    Entry{numbered(6), "Overflow"},
    Entry{numbered(7), "Out of memory"},
    Entry{numbered(9), "Subscript out of range"},
    Entry{numbered(10), "Duplicate definition"},
    Entry{numbered(11), "Division by zero"},
    Entry{numbered(13), "Type mismatch"},
    Entry{numbered(14), "Out of string space"},
    Entry{numbered(16), "String formula too complex"},
    Entry{numbered(19), "No RESUME"},
    Entry{numbered(20), "RESUME without error"},
    Entry{numbered(24), "Device timeout"},
    Entry{numbered(25), "Device fault"},
    Entry{numbered(27), "Out of paper"},
    Entry{numbered(39), "CASE ELSE expected"},
    Entry{numbered(40), "Variable required"},
    Entry{numbered(50), "FIELD overflow"},
    Entry{numbered(51), "Internal error"},
    Entry{numbered(52), "Bad file name or number"},
    Entry{numbered(53), "File not found"},
    Entry{numbered(54), "Bad file mode"},
    Entry{numbered(55), "File already open"},
    Entry{numbered(56), "FIELD statement active"},
    Entry{numbered(57), "Device I/O error"},
    Entry{numbered(58), "File already exists"},
    Entry{numbered(59), "Bad record length"},
    Entry{numbered(61), "Disk full"},
    Entry{numbered(62), "Input past end of file"},
    Entry{numbered(63), "Bad record number"},
    Entry{numbered(64), "Bad file name"},
    Entry{numbered(67), "Too many files"},
    Entry{numbered(68), "Device unavailable"},
    Entry{numbered(69), "Communication-buffer overflow"},
    Entry{numbered(70), "Permission denied"},
    Entry{numbered(71), "Disk not ready"},
    Entry{numbered(72), "Disk-media error"},
    Entry{numbered(73), "Advanced feature unavailable"},
    Entry{numbered(74), "Rename across disks"},
    Entry{numbered(75), "Path/File access error"},
    Entry{numbered(76), "Path not found"},
    Entry{numbered(255), "Unprintable error"},
    Entry{msg::hitAnyKey, "Hit any key to return to system"},
    Entry{msg::in, " in "},
    Entry{msg::of, " of "},
    Entry{msg::line, "line "},
    Entry{msg::module, "module "},
    Entry{msg::atAddress, " at address "},
    Entry{0x9000, "String space corrupt"},
    Entry{0x9800, "Requires DOS 2.10 or later"},
    Entry{0x9803, "DOS memory-arena error"},
    Entry{0x9804, "Far heap corrupt"},
};

// The binary search relies on this order, so a misplaced entry stops the build. Two entries with
// the same key would still pass, and the lookup would find the first.
static_assert(std::is_sorted(kMessages.begin(), kMessages.end(),
                             [](const Entry& a, const Entry& b) { return a.key < b.key; }));

}  // namespace

std::string_view messageText(MessageKey key) {
  auto it = std::lower_bound(kMessages.begin(), kMessages.end(), key,
                             [](const Entry& e, MessageKey k) { return e.key < k; });
  // For a missing key the search stops at the next larger one: 8 gives 1008h and lands on 1009h,
  // hence the test for equality. The fallback calls this function again and ends only because 255
  // has an entry; that entry must stay.
  if (it == kMessages.end() || it->key != key) return messageText(numbered(255));
  return it->text;
}

std::string_view errorMessage(ErrorCode code) {
  // Code 61 becomes 103Dh, "Disk full", while 9803h is above FFh and is already a key.
  return messageText(code <= 0xFF ? numbered(code) : code);
}

}  // namespace zk
