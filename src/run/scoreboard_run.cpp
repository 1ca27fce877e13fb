#include "run/scoreboard_run.h"

#include <source_location>

#include "errors/run_end.h"
#include "run/bulletin_layout.h"
#include "run/scoreboard_config.h"
#include "textfile/channel_table.h"
#include "textfile/field_reader.h"
#include "textfile/line_writer.h"

namespace zk::run {
namespace {

using textfile::Mode;

// Line numbers that a failure report names: the configuration and the console preparation, then
// everything from the winners list on.
constexpr std::uint16_t kSetupLine = 0;
constexpr std::uint16_t kScoreboardLine = 40;
constexpr int kConfigChannel = 1;

class ScoreboardRun {
 public:
  ScoreboardRun(Edition edition, textfile::ChannelTable& channels, errors::Place& place)
      : edition_(edition),
        channels_(channels),
        place_(place),
        reader_(channels),
        writer_(channels) {}

  void run();

 private:
  // Each call of the run is preceded by at(), on a line of its own, so its failures name it.
  void at(std::uint16_t line, std::source_location site = std::source_location::current()) {
    place_ = {line, errors::callSiteOffset(site)};
  }
  void readString(int channel, std::string& value) {
    reader_.beginFieldInput(channel);
    reader_.readStringField(value);
    reader_.endFieldInput();
  }

  Edition edition_;
  textfile::ChannelTable& channels_;
  errors::Place& place_;
  textfile::FieldReader reader_;
  textfile::LineWriter writer_;
  ScoreboardConfig config_;
  WinnersRecord record_;
  EntryColours colours_;
  std::int64_t rank_ = 0;  // keeps counting past 32767: a wrapped, negative rank would be wrong
};

void ScoreboardRun::run() {
  at(kSetupLine);
  channels_.openChannel(configFileName(edition_), kConfigChannel, Mode::input);
  at(kSetupLine);
  readString(kConfigChannel, config_.ignoredField);
  at(kSetupLine);
  readString(kConfigChannel, config_.gameDirectory);
  at(kSetupLine);
  readString(kConfigChannel, config_.plainBulletinPath);
  at(kSetupLine);
  readString(kConfigChannel, config_.ansiBulletinPath);
  at(kSetupLine);
  channels_.closeChannels({kConfigChannel});
  at(kSetupLine);
  channels_.host().prepareConsole();

  at(kScoreboardLine);
  channels_.openChannel(config_.gameDirectory + "\\WINNERS.ZKL", kWinnersChannel, Mode::input);
  at(kScoreboardLine);
  channels_.openChannel(config_.plainBulletinPath, kPlainChannel, Mode::output);
  at(kScoreboardLine);
  channels_.openChannel(config_.ansiBulletinPath, kAnsiChannel, Mode::output);
  at(kScoreboardLine);
  writeHeadings(writer_, edition_);
  at(kScoreboardLine);
  colours_ = makeEntryColours();
  for (;;) {
    at(kScoreboardLine);
    if (channels_.isAtEnd(kWinnersChannel) == -1) break;
    ++rank_;
    at(kScoreboardLine);
    reader_.beginFieldInput(kWinnersChannel);
    reader_.readIntegerField(record_.score);
    reader_.endFieldInput();
    at(kScoreboardLine);
    readString(kWinnersChannel, record_.name);
    at(kScoreboardLine);
    writeEntry(writer_, colours_, rank_, record_.score, record_.name);
  }
  at(kScoreboardLine);
  channels_.closeAllChannels();
}

}  // namespace

int runScoreboard(Edition edition, host::Host& host) {
  textfile::ChannelTable channels(host);
  return errors::runToEnd(host, channels, programName(edition), [&](errors::Place& place) {
    // The run's readers, writers and variables live only as long as the body: a failure unwinds
    // them, which abandons the statement in progress.
    ScoreboardRun run(edition, channels, place);
    run.run();
  });
}

}  // namespace zk::run
