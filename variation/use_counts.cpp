#include "variation/use_counts.hpp"

namespace orvelle {

// A loop the compiler makes of vector instructions; where the processor has 256-bit integer
// vectors a second version uses them, chosen once when the program is loaded.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx2", "default")))
#endif
int count_in_column(const int* column, int n, int value) {
  int count = 0;
  for (int r = 0; r < n; ++r) count += static_cast<int>(column[r] == value);
  return count;
}

}  // namespace orvelle
