// The two bulletins' layouts: the plain one on channel 2, the ANSI one on channel 3.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "run/edition.h"
#include "textfile/line_writer.h"

namespace zk::run {

inline constexpr int kWinnersChannel = 1;
inline constexpr int kPlainChannel = 2;
inline constexpr int kAnsiChannel = 3;

// The colour sequences in front of an entry's rank, score and name in the ANSI bulletin. They
// never change during a run, so a run builds them once.
struct EntryColours {
  std::string rank;   // ESC "[1;32m"
  std::string score;  // ESC "[1;34m"
  std::string name;   // ESC "[1;37m"
};
EntryColours makeEntryColours();

// The heading lines of the plain bulletin, then those of the ANSI bulletin.
void writeHeadings(textfile::LineWriter& writer, Edition edition);
// One entry's line in the plain bulletin, then in the ANSI bulletin.
void writeEntry(textfile::LineWriter& writer, const EntryColours& colours, std::int64_t rank,
                std::int16_t score, std::string_view name);

}  // namespace zk::run
