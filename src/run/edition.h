// The edition digit: the one difference between zk1score and zk2score.
#pragma once

#include <string>

namespace zk::run {

enum class Edition : char { one = '1', two = '2' };

inline char editionDigit(Edition edition) {
  return static_cast<char>(edition);
}

// "ZK1SCORE.DAT" / "ZK2SCORE.DAT"
inline std::string configFileName(Edition edition) {
  return std::string("ZK") + editionDigit(edition) + "SCORE.DAT";
}
// "ZK1SCORE" / "ZK2SCORE": the program name of the error report.
inline std::string programName(Edition edition) {
  return std::string("ZK") + editionDigit(edition) + "SCORE";
}
// "Zarvokland version 1.x scoreboard:" / "... 2.x ...": the title of both bulletins.
inline std::string bulletinTitle(Edition edition) {
  return std::string("Zarvokland version ") + editionDigit(edition) + ".x scoreboard:";
}

}  // namespace zk::run
