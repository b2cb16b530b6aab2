/*
 * Checks the time between two clock readings that carry no date, and that the current time of day
 * lies in its ranges.
 */
#include "common/clock.hpp"

#include <gtest/gtest.h>

namespace orvelle {
namespace {

struct ElapsedCase {
  TimeOfDay start;
  TimeOfDay stop;
  ElapsedTime elapsed;
};

TEST(Clock, ElapsedTimeAddsADayWhenTheRunPassesMidnight) {
  // A stop earlier than the start counts as the next day: 22:30:00 to 1:15:30 is 4530 - 81000 +
  // 86400 = 9930 s, or 2:45:30. Equal times give zero, not a full day.
  const ElapsedCase cases[] = {
      {{10, 0, 0}, {12, 34, 56}, {2, 34, 56}},
      {{10, 59, 59}, {11, 0, 1}, {0, 0, 2}},
      {{8, 0, 0}, {8, 0, 0}, {0, 0, 0}},
      {{23, 59, 50}, {0, 0, 10}, {0, 0, 20}},
      {{22, 30, 0}, {1, 15, 30}, {2, 45, 30}},
      {{12, 0, 1}, {12, 0, 0}, {23, 59, 59}},
  };
  for (const ElapsedCase& c : cases) {
    const ElapsedTime e = elapsed_between(c.start, c.stop);
    EXPECT_EQ(e.hours, c.elapsed.hours) << c.start.hour << ":" << c.start.minute << " to " << c.stop.hour;
    EXPECT_EQ(e.minutes, c.elapsed.minutes) << c.start.hour << ":" << c.start.minute << " to " << c.stop.hour;
    EXPECT_EQ(e.seconds, c.elapsed.seconds) << c.start.hour << ":" << c.start.minute << " to " << c.stop.hour;
  }
}

TEST(Clock, ItimeIsATimeOfDay) {
  const TimeOfDay now = ITIME();
  EXPECT_GE(now.hour, 0);
  EXPECT_LE(now.hour, 23);
  EXPECT_GE(now.minute, 0);
  EXPECT_LE(now.minute, 59);
  EXPECT_GE(now.second, 0);
  // 60 is allowed because a clock may report a leap second.
  EXPECT_LE(now.second, 60);
}

}  // namespace
}  // namespace orvelle
