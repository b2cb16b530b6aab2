/*
 * Wraps a std::vector so that elements are numbered 1 to size(), while data(), the iterators and
 * values() expose the same storage counted from 0.
 */
#pragma once
// A one-dimensional array indexed from 1.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace orvelle {

template <typename T>
class Array {
 public:
  Array() = default;
  explicit Array(int size, T value = T{}) : data_(static_cast<std::size_t>(std::max(size, 0)), value) {}

  int size() const { return static_cast<int>(data_.size()); }
  bool empty() const { return data_.empty(); }

  // No bounds check: i must lie in 1..size(). In an array of 3, element 3 is data_[2].
  T& operator()(int i) { return data_[static_cast<std::size_t>(i - 1)]; }
  const T& operator()(int i) const { return data_[static_cast<std::size_t>(i - 1)]; }

  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }
  auto begin() { return data_.begin(); }
  auto end() { return data_.end(); }
  auto begin() const { return data_.begin(); }
  auto end() const { return data_.end(); }

  void fill(const T& value) { std::fill(data_.begin(), data_.end(), value); }
  // Unlike std::vector::resize this keeps no old element: all are set to value. A negative size
  // gives an empty array.
  void resize(int size, T value = T{}) { data_.assign(static_cast<std::size_t>(std::max(size, 0)), value); }

  const std::vector<T>& values() const { return data_; }
  std::vector<T>& values() { return data_; }

  friend bool operator==(const Array& a, const Array& b) { return a.data_ == b.data_; }

 private:
  std::vector<T> data_;
};

}  // namespace orvelle
