// The configuration file's four fields and one entry of the winners list.
#pragma once

#include <cstdint>
#include <string>

namespace zk::run {

struct ScoreboardConfig {
  std::string ignoredField;  // read and not used
  std::string gameDirectory;
  std::string plainBulletinPath;
  std::string ansiBulletinPath;
};

struct WinnersRecord {
  std::int16_t score = 0;
  std::string name;
};

}  // namespace zk::run
