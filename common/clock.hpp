#pragma once
// ITIME: the local time of day.

namespace orvelle {

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

TimeOfDay ITIME();

struct ElapsedTime {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
};

// Time from start to stop; a stop on the next day (before the start's time of day) adds 24 hours.
ElapsedTime elapsed_between(const TimeOfDay& start, const TimeOfDay& stop);

}  // namespace orvelle
