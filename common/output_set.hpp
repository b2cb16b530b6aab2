#pragma once
// A set of output files written as one unit: every file goes to a temporary name beside its
// final one, and only when all are complete are they renamed into place, in the order given (the
// last one last). A set that is not committed, or a run stopped by SIGINT or SIGTERM while the
// set exists, leaves no temporary file; temporary files left by an earlier run that was killed
// are removed when a set of the same names is made.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvelle {

class OutputSet {
 public:
  // `paths`: the final names, in the order of their renaming.
  explicit OutputSet(std::vector<std::string> paths);
  ~OutputSet();
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;

  // Writes file k (0-based) under its temporary name; a durable write waits for the disk. False
  // with `error` naming the final file and the cause.
  bool write(std::size_t k, std::string_view content, bool durable, std::string& error);
  // Renames every file written into place, in order; false (with `error`) at the first failure.
  bool commit(std::string& error);

  const std::string& temporary_name(std::size_t k) const { return temporaries_[k]; }

 private:
  std::vector<std::string> paths_;
  std::vector<std::string> temporaries_;
  std::vector<bool> written_;
  std::size_t renamed_ = 0;
};

// The temporary name of an output file while process `pid` writes it.
std::string temporary_output_name(const std::string& path, long pid);

}  // namespace orvelle
