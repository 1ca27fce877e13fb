#include "run/bulletin_layout.h"

namespace zk::run {
namespace {

using textfile::charString;
using textfile::concat;
using textfile::LineWriter;
using textfile::NumberPicture;

constexpr int kEsc = 27;
constexpr NumberPicture kRankPicture{"####  "};
constexpr NumberPicture kScorePicture{"#####  "};
constexpr std::string_view kTitleRule = "==================================";
constexpr std::string_view kColumnHeadings = "Rank  Score  Name";
constexpr std::string_view kColumnRule = "----  -----  ---------------------";

// ESC followed by text: every colour sequence and the erase of the ANSI bulletin.
std::string escape(std::string_view text) {
  return concat(charString(kEsc), text);
}

// The three kinds of print statement the layouts are made of.
void lineEndString(LineWriter& writer, int channel, std::string_view text) {
  writer.selectOutputChannel(channel);
  writer.printString(text, true);
}

void openString(LineWriter& writer, int channel, std::string_view text) {
  writer.selectOutputChannel(channel);
  writer.printString(text, false);
  writer.endPrintStatement();
}

void number(LineWriter& writer, int channel, const NumberPicture& picture, std::int64_t value) {
  writer.selectOutputChannel(channel);
  writer.setPicture(picture);
  writer.printPictured(value);
  writer.endPrintStatement();
}

}  // namespace

EntryColours makeEntryColours() {
  return {escape("[1;32m"), escape("[1;34m"), escape("[1;37m")};
}

void writeHeadings(LineWriter& writer, Edition edition) {
  const std::string title = bulletinTitle(edition);
  lineEndString(writer, kPlainChannel, title);
  lineEndString(writer, kPlainChannel, kTitleRule);
  lineEndString(writer, kPlainChannel, "");
  lineEndString(writer, kPlainChannel, kColumnHeadings);
  lineEndString(writer, kPlainChannel, kColumnRule);

  // Each text is joined left to right, ESC first.
  const std::string esc = charString(kEsc);
  lineEndString(writer, kAnsiChannel, escape("[2J"));
  lineEndString(writer, kAnsiChannel, concat(escape("[1;37m"), title));
  lineEndString(writer, kAnsiChannel, concat(escape("[1;33m"), kTitleRule));
  lineEndString(writer, kAnsiChannel, "");
  lineEndString(
      writer, kAnsiChannel,
      concat(concat(concat(concat(concat(esc, "[1;31mRank  "), esc), "[1;36mScore  "), esc),
             "[1;37mName"));
  lineEndString(writer, kAnsiChannel, concat(escape("[1;33m"), kColumnRule));
}

// Every statement inlined: their channels and pictures are constants here, and most of each
// statement's checks then fold away. Runs a million times on a long list.
[[gnu::flatten]] void writeEntry(LineWriter& writer, const EntryColours& colours, std::int64_t rank,
                                 std::int16_t score, std::string_view name) {
  number(writer, kPlainChannel, kRankPicture, rank);
  number(writer, kPlainChannel, kScorePicture, score);
  lineEndString(writer, kPlainChannel, name);

  openString(writer, kAnsiChannel, colours.rank);
  number(writer, kAnsiChannel, kRankPicture, rank);
  openString(writer, kAnsiChannel, colours.score);
  number(writer, kAnsiChannel, kScorePicture, score);
  openString(writer, kAnsiChannel, colours.name);
  lineEndString(writer, kAnsiChannel, name);
}

}  // namespace zk::run
