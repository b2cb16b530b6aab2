/*
 * Reads the local wall clock in whole seconds and splits the time between two readings into hours,
 * minutes and seconds.
 */
#include "common/clock.hpp"

#include <ctime>

namespace orvelle {

TimeOfDay ITIME() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec};
}

ElapsedTime elapsed_between(const TimeOfDay& start, const TimeOfDay& stop) {
  int e = (stop.second + 60 * stop.minute + 3600 * stop.hour - start.second) - 60 * start.minute -
          3600 * start.hour;
  // From 23:59:50 to 00:00:10 e is -86380, which becomes 20 seconds.
  if (e < 0) e += 86400;
  ElapsedTime t;
  t.hours = e / 3600;
  const int rest = e - 3600 * t.hours;
  t.minutes = rest / 60;
  t.seconds = rest - 60 * t.minutes;
  return t;
}

}  // namespace orvelle
