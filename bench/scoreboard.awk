# The yardstick for bench/run: writes the plain and the ANSI bulletin of a winners list, byte for
# byte as zk1score writes them, for lists whose entries are "score,name" lines ended by CR LF with
# plain decimal scores and names free of commas, quotes and spaces at either end (the lists that
# bench/run generates). Nothing else of the field syntax is handled.
#
#   mawk -v edition=1 -v plain=SCORES.TXT -v ansi=SCORES.ANS -f scoreboard.awk WINNERS.ZKL

BEGIN {
  RS = "\r\n"
  FS = ","
  if (edition == "") edition = 1
  if (plain == "" || ansi == "") {
    print "scoreboard.awk: set -v plain=FILE -v ansi=FILE" > "/dev/stderr"
    exit 2
  }
  esc = "\033"
  title = "Zarvokland version " edition ".x scoreboard:"
  rule = "=================================="
  dashes = "----  -----  ---------------------"

  printf "%s\r\n%s\r\n\r\n%s\r\n%s\r\n", title, rule, "Rank  Score  Name", dashes > plain
  printf "%s[2J\r\n", esc > ansi
  printf "%s[1;37m%s\r\n", esc, title > ansi
  printf "%s[1;33m%s\r\n", esc, rule > ansi
  printf "\r\n" > ansi
  printf "%s[1;31mRank  %s[1;36mScore  %s[1;37mName\r\n", esc, esc, esc > ansi
  printf "%s[1;33m%s\r\n", esc, dashes > ansi

  # The two number pictures, "####  " for the rank and "#####  " for the score.
  for (width = 4; width <= 5; width++) {
    format[width] = "%" width "d  "
    lowest[width] = -(10 ^ (width - 1)) + 1
    highest[width] = 10 ^ width - 1
  }

  rankOn = esc "[1;32m"
  scoreOn = esc "[1;34m"
  nameOn = esc "[1;37m"
}

{
  rank++
  r = pictured(rank, 4)
  s = pictured($1 + 0, 5)
  printf "%s%s%s\r\n", r, s, $2 > plain
  printf "%s%s%s%s%s%s\r\n", rankOn, r, scoreOn, s, nameOn, $2 > ansi
}

# A whole number in a right-aligned field of the given width (a minus sign takes a position), then
# two spaces; a number too wide for the field is written "%" and the number in full instead.
function pictured(value, width) {
  if (value >= lowest[width] && value <= highest[width]) return sprintf(format[width], value)
  return sprintf("%%%d  ", value)
}
