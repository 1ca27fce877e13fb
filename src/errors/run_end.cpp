#include "errors/run_end.h"

#include <cstdint>

#include "errors/messages.h"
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

  // Start-up: the console state is recorded before anything can redirect it.
  void start() {
    host_.startUp();
    inputIsConsole_ = host_.isConsole(0);
    outputIsConsole_ = host_.isConsole(1);
  }

  void fail(const RunError& error, const Place& place) {
    currentError_ = error.code();
    host_.writeConsole(formatReport(error.code(), place, programName_, codeSegment()));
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

  // After a failure at the console the user sees the report before the window can close; the
  // bulletins are complete on disk by now.
  void promptIfNeeded() {
    if (currentError_ == 0 || isMessageOnlyFailure(currentError_)) return;
    if (!inputIsConsole_ || !outputIsConsole_) return;
    host_.writeConsole("\r\n" + std::string(messageText(msg::hitAnyKey)));
    host_.pauseBeforePrompt();
    host_.discardTypedKeys();
    host_.waitForKey();
    host_.writeConsole("\r\n");
  }

  // A failure must not look like success to the script that ran the program.
  int exitStatus() const { return currentError_ == 0 ? 0 : 1; }

 private:
  host::Host& host_;
  std::string_view programName_;
  ErrorCode currentError_ = 0;
  bool inputIsConsole_ = false;
  bool outputIsConsole_ = false;
};

}  // namespace

int runToEnd(host::Host& host, textfile::ChannelTable& channels, std::string_view programName,
             const std::function<void(Place&)>& body) {
  RunEnd end(host, programName);
  end.start();
  Place place;
  try {
    body(place);
  } catch (const RunError& error) {
    end.fail(error, place);
  }
  end.closeEveryChannel(channels, place);
  end.promptIfNeeded();
  return end.exitStatus();
}

}  // namespace zk::errors
