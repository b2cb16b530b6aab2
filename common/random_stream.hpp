#pragma once
// The uniform random stream a run draws from, and the conventions every stage uses to draw from it.
// Each program creates one stream per run (seeded by the seed dialogue) and hands it to every
// procedure that draws, so that a run is reproduced draw for draw from its seed.

#include <cstdint>

namespace orvelle {

// A linear congruential stream: x = 69069 x + 1 (mod 2^32); each value is the top 24 bits of
// the state scaled to [0, 1), exact in single precision.
class RandomStream {
 public:
  void set(std::uint32_t seed) { state_ = seed == 0 ? 183608127u : seed; }
  float next() {
    state_ = 69069u * state_ + 1u;
    return static_cast<float>(state_ >> 8) * 0x1p-24f;
  }
  std::uint32_t state() const { return state_; }

  // Moves on as `count` draws would, in about log2(count) steps: `count` applications of
  // x -> a x + c are one map x -> A x + C, built by repeated squaring.
  void skip(std::uint64_t count) {
    std::uint32_t a = 69069u, c = 1u, A = 1u, C = 0u;
    for (; count != 0; count >>= 1) {
      if (count & 1u) A = a * A, C = a * C + c;
      c = (a + 1u) * c;
      a = a * a;
    }
    state_ = A * state_ + C;
  }

 private:
  std::uint32_t state_ = 183608127u;
};

// The magnitude of a typed seed as an unsigned 32-bit value (-2147483648 gives 2147483648).
inline std::uint32_t seed_magnitude(std::int32_t seed) {
  const std::uint32_t bits = static_cast<std::uint32_t>(seed);
  return seed < 0 ? 0u - bits : bits;
}

// 1 + the integer part of u * n, the product formed in single precision.
inline int index_from_draw(float u, int n) { return 1 + static_cast<int>(u * static_cast<float>(n)); }

// A random index in 1..n (one draw).
inline int random_index(RandomStream& random, int n) { return index_from_draw(random.next(), n); }

// A probability test with rate q: one draw, which applies when it is below q.
inline bool probability_test(RandomStream& random, float rate) { return random.next() < rate; }

}  // namespace orvelle
