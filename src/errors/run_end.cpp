#include "errors/run_end.h"

#include <cstdint>

#include "errors/report.h"

namespace zk::errors {
namespace {

// Where the program's code lies in memory: varies with where the system loaded it.
std::uint16_t codeSegment() {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(&runToEnd) >> 4);
}

class RunEnd {
 public:
  RunEnd(host::Host& host, std::string_view programName) : host_(host), programName_(programName) {}

  void fail(const RunError& error, const Place& place) {
    currentError_ = error.code();
    host_.writeReport(formatReport(error.code(), place, programName_, codeSegment()));
  }
  // A failure while closing is reported with the place of the step that ended the run, and the
  // closing goes on with the channels that are left; each failing channel is already released.
  void closeEveryChannel(textfile::ChannelTable& channels, const Place& place) {
    for (;;) {
      try {
        channels.closeAllChannels();
        return;
      } catch (const RunError& error) {
        fail(error, place);
      }
    }
  }
  ErrorCode currentError() const { return currentError_; }

 private:
  host::Host& host_;
  std::string_view programName_;
  ErrorCode currentError_ = 0;
};

}  // namespace

int runToEnd(host::Host& host, textfile::ChannelTable& channels, std::string_view programName,
             const std::function<void(Place&)>& body) {
  RunEnd end(host, programName);
  Place place;
  try {
    body(place);
  } catch (const RunError& error) {
    end.fail(error, place);
  }
  end.closeEveryChannel(channels, place);
  return end.currentError() == 0 ? 0 : 1;
}

}  // namespace zk::errors
