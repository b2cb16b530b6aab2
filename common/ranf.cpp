/*
 * Hands out one process-wide random stream, built on the first call.
 */
#include "common/ranf.hpp"

namespace orvelle {

RandomStream& run_random_stream() {
  static RandomStream stream;
  return stream;
}

}  // namespace orvelle
