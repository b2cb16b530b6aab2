#pragma once
// Counts: the four numbers an assignment is judged by, and the score 10 Ng - 20 Nb - 3 Ne + Nu
// in the arithmetic each of its uses needs.

namespace orvelle {

struct Counts {
  int Ng = 0;  // good connections
  int Nb = 0;  // bad connections
  int Ne = 0;  // edges
  int Nu = 0;  // used peaks

  Counts& operator+=(const Counts& change) {
    Ng += change.Ng;
    Nb += change.Nb;
    Ne += change.Ne;
    Nu += change.Nu;
    return *this;
  }
  friend bool operator==(const Counts&, const Counts&) = default;
};

// The score in integers: the pure program's elitist selection normalises it by its largest size.
inline int integer_score(const Counts& c) {
  return 10 * c.Ng - 20 * c.Nb - 3 * c.Ne + c.Nu;
}

// The score in single precision, each product rounded and the terms summed left to right: the
// rankings of the two evolutionary programs compare it as a float.
inline float single_score(const Counts& c) {
  return ((static_cast<float>(c.Ng) * 10.0f - static_cast<float>(c.Nb) * 20.0f) - static_cast<float>(c.Ne) * 3.0f) +
         static_cast<float>(c.Nu);
}

// The score in double precision: the anneal's figure when it searches by the score.
inline double double_score(const Counts& c) {
  return 10.0 * c.Ng - 20.0 * c.Nb - 3.0 * c.Ne + c.Nu;
}

}  // namespace orvelle
