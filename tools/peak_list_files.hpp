#pragma once
// The files of simulated peak lists: Sparky lists, one NEF file, the true atoms of every peak,
// the sequence as FASTA and a summary of what was simulated.

#include <optional>
#include <string>

#include "tools/peak_list_simulation.hpp"

namespace orvelle::tools {

// A Sparky list (`<experiment>.list`): labels `?-?-?` unless `labelled`, then the true assignment.
std::string sparky_list_text(const PeakListSet& set, const SimulatedPeakList& list, bool labelled);

// The true assignment of a peak in Sparky's convention (`Q4N-Y3CA-Q4H`; `?-?-?` for noise).
std::string sparky_label(const PeakListSet& set, const ListPeak& peak);

// One NEF file with the molecular system and one spectrum frame per list.
std::string nef_text(const PeakListSet& set, bool labelled);

// `<experiment>_truth.txt`: per peak in list order the true residue and atom of every dimension.
std::string truth_list_text(const SimulatedPeakList& list);

// The sequence as FASTA; the header names the first residue number (`>name first=N`).
std::string fasta_text(const PeakListSet& set, const std::string& name);

// `peak_lists.txt`: the files, their peak counts, the referencing offsets of every spectrum and
// the side-chain shifts that were drawn.
std::string peak_lists_summary(const PeakListSet& set, const PeakListOptions& options, const std::string& source);

// Writes the files the options ask for into `folder`, created when missing (each file under a
// temporary name, then renamed).
// Returns an error message naming the file when one cannot be written.
std::optional<std::string> write_peak_lists(const std::string& folder, const PeakListSet& set,
                                            const PeakListOptions& options, const std::string& source);

// Writes `text` to `path` through a temporary file beside it, so that no half-written file is left.
std::optional<std::string> write_file_whole(const std::string& path, const std::string& text);

}  // namespace orvelle::tools
