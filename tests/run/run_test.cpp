/*
 * Runs bodies that return or throw under RUN_GUARDED and checks that an exception becomes an exit
 * status and a console line, written after the output the body had already produced.
 */
#include "run/run.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <system_error>

namespace orvelle {
namespace {

TEST(RunGuarded, AFailureOfTheSystemBecomesAStopAfterWhatTheConsoleWasTold) {
  const struct {
    const char* name;
    std::function<void()> failure;  // none: the body returns 0
    int status;
    std::string line;
  } cases[] = {
      {"normal_end", nullptr, 0, ""},
      {"no_memory", [] { throw std::bad_alloc(); }, EXIT_STOP, " Error: there is not enough memory for this run"},
      {"no_thread", [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); },
       EXIT_STOP, " Error: the run could not go on ("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out, err;
    const int status = RUN_GUARDED(out, err, [&] {
      out << " Finish reading spectrum  1\n";
      if (c.failure) c.failure();
      return 0;
    });
    EXPECT_EQ(status, c.status);
    // rfind with position 0 matches only at the start, so this is a prefix test. The text after
    // the opening parenthesis comes from the system and is left unchecked.
    EXPECT_EQ(out.str().rfind(" Finish reading spectrum  1\n" + c.line, 0), 0u) << out.str();
  }
}

}  // namespace
}  // namespace orvelle
