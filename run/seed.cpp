/*
 * Runs the seed dialogue and starts the random stream. The seed is printed after a 0 has been
 * replaced, so a nonzero printed seed, typed in at a later run, gives the stream the same start.
 */
#include "run/seed.hpp"

#include <istream>
#include <ostream>

#include "common/clock.hpp"
#include "common/console_line.hpp"
#include "common/free_format_reader.hpp"
#include "common/random_stream.hpp"

namespace orvelle {

bool READ_SEED(std::istream& console, std::ostream& out, int& seed, RandomStream& random, Stop& stop) {
  write_line(out, ConsoleLine().text(
                      " Input a random number seed (when 0 is input, it will be generated based on the clock time "
                      "automatically): "));
  out.flush();
  // The control file name took the first line of the console.
  FreeFormatReader reader(console, "standard input", 1);
  seed = 0;
  if (!reader.read(integer_item(seed), "the random number seed")) return read_error(stop, reader);
  if (seed == 0) {
    const TimeOfDay now = ITIME();
    // At 14:05:30 the seed is 14 + 5 + 30 = 49.
    seed = now.hour + now.minute + now.second;
  }
  write_line(out, ConsoleLine().text("random seed is: ").integer(seed));
  // Only the magnitude reaches the stream, though the line above prints the sign.
  random.set(seed_magnitude(seed));
  return true;
}

}  // namespace orvelle
