#pragma once
// A small dense matrix indexed from 1 as (row, column), stored column by column so that one
// column (for an assignment: one table over all residues) is contiguous.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace orvelle {

template <typename T>
class Matrix {
 public:
  Matrix() = default;
  Matrix(int rows, int columns, T value = T{})
      : rows_(std::max(rows, 0)), columns_(std::max(columns, 0)),
        data_(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_), value) {}

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  bool empty() const { return data_.empty(); }

  T& operator()(int row, int column) { return data_[index(row, column)]; }
  const T& operator()(int row, int column) const { return data_[index(row, column)]; }

  // Column c as a contiguous run of rows() values, row 1 first.
  T* column(int c) { return data_.data() + index(1, c); }
  const T* column(int c) const { return data_.data() + index(1, c); }

  void fill(const T& value) { std::fill(data_.begin(), data_.end(), value); }
  // New shape, every entry set to `value`; the storage is reused when it is large enough.
  void resize(int rows, int columns, T value = T{}) {
    rows_ = std::max(rows, 0);
    columns_ = std::max(columns, 0);
    data_.assign(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_), value);
  }

  const std::vector<T>& values() const { return data_; }
  std::vector<T>& values() { return data_; }

  friend bool operator==(const Matrix& a, const Matrix& b) {
    return a.rows_ == b.rows_ && a.columns_ == b.columns_ && a.data_ == b.data_;
  }

 private:
  std::size_t index(int row, int column) const {
    return static_cast<std::size_t>(column - 1) * static_cast<std::size_t>(rows_) +
           static_cast<std::size_t>(row - 1);
  }

  int rows_ = 0;
  int columns_ = 0;
  std::vector<T> data_;
};

}  // namespace orvelle
