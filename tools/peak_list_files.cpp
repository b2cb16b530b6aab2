/*
 * Turns simulated peak lists into text and writes them to a folder. write_peak_lists chooses the
 * files from the options, has each one built in memory as a single string, and only then starts
 * writing, one file after another through write_file_whole. The Sparky, NEF and truth texts walk
 * the peaks in their stored order, so the peak at a given place is the same in each. Residue
 * letters are looked up through code_of, which needs consecutive residue numbers. The writing
 * functions return a message on failure and an empty optional on success.
 */
#include "tools/peak_list_files.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace orvelle::tools {
namespace {

// The result is cut at 63 characters if it is longer. With 0 decimals there is no point: a height
// of -450000 gives "-450000".
std::string fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// Pads on the left. A longer text is returned whole, so a wide entry pushes its row out of column
// and loses no characters.
std::string right(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Pads on the right. A text that fills the width gets no blank after it, so callers add their own
// separator.
std::string left(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string_view axis_name(Axis axis) { return axis == Axis::H ? "H" : axis == Axis::N ? "N" : "C"; }

// Finds the residue by its distance from the first number, which works only while the numbers run
// without gaps. In a list that starts at 5, residue 7 is entry 2. An empty list or a number
// outside it gives 'X'.
char code_of(const PeakListSet& set, int residue) {
  if (set.residues.empty()) return 'X';
  const int index = residue - set.residues.front().number;
  if (index < 0 || index >= static_cast<int>(set.residues.size())) return 'X';
  return set.residues[static_cast<std::size_t>(index)].code;
}

// CODES and NAMES run in parallel: 'D' stands at position 2 of the first, and entry 2 of the
// second is "ASP". A letter that is not found, such as the 'X' of code_of, becomes "UNK".
std::string three_letter_name(char code) {
  constexpr std::string_view CODES = "ACDEFGHIKLMNPQRSTVWY";
  constexpr std::array<const char*, 20> NAMES = {"ALA", "CYS", "ASP", "GLU", "PHE", "GLY", "HIS",
                                                 "ILE", "LYS", "LEU", "MET", "ASN", "PRO", "GLN",
                                                 "ARG", "SER", "THR", "VAL", "TRP", "TYR"};
  const std::size_t k = CODES.find(code);
  return k == std::string_view::npos ? "UNK" : NAMES[k];
}

// The NEF classification of each experiment (the names real NEF files use) and its free-text type.
struct NefExperiment {
  const char* classification;
  const char* type;
};

// The single quotes belong to the returned text because spectrum_frame writes it as it is. Without
// them '15N HSQC/HMQC' would be read as two values, since a blank separates values.
NefExperiment nef_experiment(Experiment experiment) {
  switch (experiment) {
    case Experiment::hsqc: return {"H[N]", "'15N HSQC/HMQC'"};
    case Experiment::hncacb: return {"H[N[{CA|ca[Cali]}]]", "HNCA/CB"};
    case Experiment::cbcaconh: return {"H[N[co[{CA|ca[C]}]]]", "'CBCA(CO)NH'"};
    case Experiment::hnca: return {"H[N[CA]]", "HNCA"};
    case Experiment::hncoca: return {"H[N[co[CA]]]", "'HN(CO)CA'"};
    case Experiment::hnco: return {"H[N[CO]]", "HNCO"};
    case Experiment::hncaco: return {"H[N[ca[CO]]]", "'HN(CA)CO'"};
  }
  return {"", ""};
}

std::string_view axis_code(Axis axis) { return axis == Axis::H ? "1H" : axis == Axis::N ? "15N" : "13C"; }
std::string_view spectrometer_frequency(Axis axis) {
  return axis == Axis::H ? "600.13" : axis == Axis::N ? "60.810663" : "150.9024";
}

// Opens a loop and leaves it open. The rows that follow must give one value per tag in the same
// order, because values are matched to tags by counting, and the caller has to close the loop with
// stop_.
std::string loop_header(const std::vector<std::string>& tags) {
  std::string text = "      loop_\n";
  for (const std::string& tag : tags) text += "         " + tag + "\n";
  return text + "\n";
}

// A single dot marks a value that is not given. As the date and the identifier are dots, this
// frame is the same in each run.
std::string meta_data_frame() {
  return "   save_nef_nmr_meta_data\n\n"
         "      _nef_nmr_meta_data.sf_category      nef_nmr_meta_data\n"
         "      _nef_nmr_meta_data.sf_framecode     nef_nmr_meta_data\n"
         "      _nef_nmr_meta_data.format_name      nmr_exchange_format\n"
         "      _nef_nmr_meta_data.format_version   1.1\n"
         "      _nef_nmr_meta_data.program_name     orvelle_simulate\n"
         "      _nef_nmr_meta_data.program_version  .\n"
         "      _nef_nmr_meta_data.creation_date    .\n"
         "      _nef_nmr_meta_data.uuid             .\n"
         "   save_\n\n";
}

// The index counts from 1 within the selection, while sequence_code keeps the residue's own
// number: a selection that starts at residue 5 begins with index 1 and code 5. Peak assignments
// refer to the code.
std::string molecular_system_frame(const PeakListSet& set) {
  std::string text =
      "   save_nef_molecular_system\n\n"
      "      _nef_molecular_system.sf_category   nef_molecular_system\n"
      "      _nef_molecular_system.sf_framecode  nef_molecular_system\n\n";
  text += loop_header({"_nef_sequence.index", "_nef_sequence.chain_code", "_nef_sequence.sequence_code",
                       "_nef_sequence.residue_name", "_nef_sequence.linking", "_nef_sequence.residue_variant",
                       "_nef_sequence.cis_peptide"});
  for (std::size_t k = 0; k < set.residues.size(); ++k) {
    // A lone residue is called "start", because that test comes first.
    const char* linking = k == 0 ? "start" : k + 1 == set.residues.size() ? "end" : "middle";
    text += "         " + left(std::to_string(k + 1), 5) + " A  " + left(std::to_string(set.residues[k].number), 5) +
            " " + three_letter_name(set.residues[k].code) + "  " + left(linking, 6) + "  .  .\n";
  }
  return text + "      stop_\n   save_\n\n";
}

std::string dimension_loops(const SimulatedPeakList& list) {
  std::string text = loop_header({"_nef_spectrum_dimension.dimension_id", "_nef_spectrum_dimension.axis_unit",
                                  "_nef_spectrum_dimension.axis_code", "_nef_spectrum_dimension.spectrometer_frequency",
                                  "_nef_spectrum_dimension.spectral_width", "_nef_spectrum_dimension.value_first_point",
                                  "_nef_spectrum_dimension.folding", "_nef_spectrum_dimension.absolute_peak_positions",
                                  "_nef_spectrum_dimension.is_acquisition"});
  // These count from 1, like the dimension ids in the file. For the axes N, C, H they end as 3 and
  // 1, and the transfer row below reads 1, 3, onebond, false.
  std::size_t h_dimension = 0, n_dimension = 0;
  for (std::size_t d = 0; d < list.axes.size(); ++d) {
    const Axis axis = list.axes[d];
    if (axis == Axis::H) h_dimension = d + 1;
    if (axis == Axis::N) n_dimension = d + 1;
    text += "         " + std::to_string(d + 1) + "  ppm  " + left(std::string(axis_code(axis)), 3) + "  " +
            left(std::string(spectrometer_frequency(axis)), 9) + "  .  .  circular  true  " +
            (axis == Axis::H ? "true" : "false") + "\n";
  }
  text += "      stop_\n\n";
  text += loop_header({"_nef_spectrum_dimension_transfer.dimension_1", "_nef_spectrum_dimension_transfer.dimension_2",
                       "_nef_spectrum_dimension_transfer.transfer_type", "_nef_spectrum_dimension_transfer.is_indirect"});
  // The smaller number goes first whatever the axis order. A list without an H or an N axis would
  // leave a 0 here; experiment_axes gives both for each experiment.
  text += "         " + std::to_string(std::min(h_dimension, n_dimension)) + "  " +
          std::to_string(std::max(h_dimension, n_dimension)) + "  onebond  false\n";
  return text + "      stop_\n\n";
}

// Returns four values, one for each of the chain, sequence, residue and atom tags that peak_loop
// declares per dimension. An unassigned dimension needs its four dots, or the values after it
// would slip to the wrong tags.
std::string nef_assignment(const PeakListSet& set, const ListPeak& peak, std::size_t d, bool labelled) {
  // The noise test has to come before atoms is read, since noise_peak stores no atoms.
  if (!labelled || peak.is_noise()) return ".  .  .  .";
  const AtomRef& atom = peak.atoms[d];
  // The chain "A" is the one molecular_system_frame writes. The two must agree, or the assignment
  // would point to no residue of the sequence.
  return "A  " + std::to_string(atom.residue) + "  " + three_letter_name(code_of(set, atom.residue)) + "  " + atom.atom;
}

// A row has six fixed values, two per position and four per assignment, which makes 18 for two
// axes and 24 for three. Tags and rows are built by separate loops, so a change to one needs the
// same change to the other.
std::string peak_loop(const PeakListSet& set, const SimulatedPeakList& list, bool labelled) {
  std::vector<std::string> tags = {"_nef_peak.index",  "_nef_peak.peak_id",
                                   "_nef_peak.volume", "_nef_peak.volume_uncertainty",
                                   "_nef_peak.height", "_nef_peak.height_uncertainty"};
  const std::size_t n = list.axes.size();
  for (std::size_t d = 1; d <= n; ++d) {
    tags.push_back("_nef_peak.position_" + std::to_string(d));
    tags.push_back("_nef_peak.position_uncertainty_" + std::to_string(d));
  }
  // The assignment tags form a block of their own after the last position, which is why each row
  // also runs over the dimensions twice.
  for (std::size_t d = 1; d <= n; ++d) {
    for (const char* field : {"chain_code_", "sequence_code_", "residue_name_", "atom_name_"}) {
      tags.push_back("_nef_peak." + std::string(field) + std::to_string(d));
    }
  }
  std::string text = loop_header(tags);
  for (std::size_t p = 0; p < list.peaks.size(); ++p) {
    const ListPeak& peak = list.peaks[p];
    // The number serves as index and as peak id. It is also the number that truth_list_text gives
    // the peak, so the true atoms can be looked up by it.
    const std::string id = std::to_string(p + 1);
    text += "         " + left(id, 5) + " " + left(id, 5) + " .  .  " + left(fixed(peak.height, 0), 10) + " .";
    for (std::size_t d = 0; d < n; ++d) text += "  " + left(fixed(peak.position[d], 3), 8) + " .";
    for (std::size_t d = 0; d < n; ++d) text += "  " + nef_assignment(set, peak, d, labelled);
    text += "\n";
  }
  return text + "      stop_\n";
}

std::string spectrum_frame(const PeakListSet& set, const SimulatedPeakList& list, bool labelled) {
  // The name is written twice, after save_ and as sf_framecode, and the two have to agree. It is
  // unique within the file as long as no experiment is listed twice, which parse_experiments sees
  // to.
  const std::string name = "nef_nmr_spectrum_" + std::string(experiment_name(list.experiment));
  const NefExperiment experiment = nef_experiment(list.experiment);
  std::string text = "   save_" + name + "\n\n";
  text += "      _nef_nmr_spectrum.sf_category                nef_nmr_spectrum\n";
  text += "      _nef_nmr_spectrum.sf_framecode               " + name + "\n";
  text += "      _nef_nmr_spectrum.num_dimensions             " + std::to_string(list.axes.size()) + "\n";
  text += "      _nef_nmr_spectrum.chemical_shift_list        .\n";
  text += "      _nef_nmr_spectrum.experiment_classification  " + std::string(experiment.classification) + "\n";
  text += "      _nef_nmr_spectrum.experiment_type            " + std::string(experiment.type) + "\n\n";
  text += dimension_loops(list);
  text += peak_loop(set, list, labelled);
  return text + "   save_\n\n";
}

// Used both to write the files and to name them in the summary, so the two stay in step.
std::string list_file_name(const SimulatedPeakList& list, std::string_view suffix) {
  return std::string(experiment_name(list.experiment)) + std::string(suffix);
}

}  // namespace

// The residue is named in the first dimension and wherever it differs from the dimension before. A
// peak on the CA of residue 4 itself becomes Q4N-CA-H. With the CA of residue 3 in the middle, the
// last part has to name Q4 again.
std::string sparky_label(const PeakListSet& set, const ListPeak& peak) {
  std::string label;
  int previous_residue = 0;
  for (std::size_t d = 0; d < peak.position.size(); ++d) {
    if (d > 0) label += '-';
    if (peak.is_noise()) {
      label += '?';
      continue;
    }
    const AtomRef& atom = peak.atoms[d];
    // Testing d first means that the starting value of previous_residue is not relied on, so a
    // residue numbered 0 gets its name as well.
    if (d == 0 || atom.residue != previous_residue) label += code_of(set, atom.residue) + std::to_string(atom.residue);
    label += atom.atom;
    previous_residue = atom.residue;
  }
  return label;
}

std::string sparky_list_text(const PeakListSet& set, const SimulatedPeakList& list, bool labelled) {
  // Six blanks and the word fill 16 columns, the width the labels are padded to. The w headings
  // take 11 columns and the height heading 14, as the numbers below them do.
  std::string text = "      Assignment";
  for (std::size_t d = 1; d <= list.axes.size(); ++d) text += right(std::string("w").append(std::to_string(d)), 11);
  text += "   Data Height\n\n";
  const std::string unassigned = list.axes.size() == 2 ? "?-?" : "?-?-?";
  for (const ListPeak& peak : list.peaks) {
    // A label of more than 16 characters shifts its row to the right but stays apart from the next
    // number, which brings its own padding on the left.
    text += right(labelled ? sparky_label(set, peak) : unassigned, 16);
    for (const double position : peak.position) text += right(fixed(position, 3), 11);
    text += right(fixed(peak.height, 0), 14) + "\n";
  }
  return text;
}

std::string nef_text(const PeakListSet& set, bool labelled) {
  // The data_ line opens the one block that holds the frames, so it has to come before them.
  std::string text = "data_orvelle_simulated\n\n" + meta_data_frame() + molecular_system_frame(set);
  for (const SimulatedPeakList& list : set.lists) text += spectrum_frame(set, list, labelled);
  return text;
}

// With unassigned labels this is the file that still ties a peak to its atoms. A row reads "7  4 N
// 3 CA  4 H" for a true peak and "8 noise" for a noise peak, whose empty atom list adds nothing
// more.
std::string truth_list_text(const SimulatedPeakList& list) {
  std::string text = "# " + list_file_name(list, ".list") + ": the true residue and atom of every dimension (";
  for (std::size_t d = 0; d < list.axes.size(); ++d) {
    if (d > 0) text += ' ';
    text += 'w';
    text += std::to_string(d + 1);
    text += ' ';
    text += axis_name(list.axes[d]);
  }
  text += ") of every peak in list order; noise: a noise peak\n";
  for (std::size_t p = 0; p < list.peaks.size(); ++p) {
    const ListPeak& peak = list.peaks[p];
    text += std::to_string(p + 1);
    if (peak.is_noise()) text += " noise";
    for (const AtomRef& atom : peak.atoms) text += "  " + std::to_string(atom.residue) + " " + atom.atom;
    text += "\n";
  }
  return text;
}

std::string fasta_text(const PeakListSet& set, const std::string& name) {
  const int first = set.residues.empty() ? 1 : set.residues.front().number;
  std::string text = ">" + name + " first=" + std::to_string(first) + "\n";
  std::string codes;
  for (const ResidueShifts& residue : set.residues) codes += residue.code;
  // A sequence of 130 residues gives lines of 60, 60 and 10 letters. An empty one gives none, and
  // the header stands alone.
  for (std::size_t start = 0; start < codes.size(); start += 60) text += codes.substr(start, 60) + "\n";
  return text;
}

std::string peak_lists_summary(const PeakListSet& set, const PeakListOptions& options, const std::string& source) {
  const int first = set.residues.empty() ? 1 : set.residues.front().number;
  // Without residues the range reads 1 to 0, which stands for an empty one.
  const int last = set.residues.empty() ? 0 : set.residues.back().number;
  std::string text = "# peak lists simulated from " + source + "\n";
  text += "sequence.fasta: residues " + std::to_string(first) + " to " + std::to_string(last) +
          " (the first residue number is " + std::to_string(first) + ")\n";
  text += std::string("peak labels: ") + (options.label_peaks ? "true assignments" : "unassigned") + "\n";
  text += "# spectrum  peaks  true  missing  noise  offset_H  offset_N  files\n";
  // n_true is counted before peaks are left out, so the first count equals true minus missing plus
  // noise: 40 true, 3 missing and 2 noise peaks make a list of 39.
  for (const SimulatedPeakList& list : set.lists) {
    text += left(std::string(experiment_name(list.experiment)), 10) + right(std::to_string(list.peaks.size()), 7) +
            right(std::to_string(list.n_true), 6) + right(std::to_string(list.n_missing), 9) +
            right(std::to_string(list.n_noise), 7) + right(fixed(list.offset_h, 3), 10) +
            right(fixed(list.offset_n, 3), 10) + "  ";
    if (options.sparky) text += list_file_name(list, ".list") + " ";
    text += list_file_name(list, "_truth.txt") + "\n";
  }
  if (options.nef) text += "peaks.nef: every spectrum above, one frame each\n";
  if (!set.side_chain_shifts.empty()) {
    text += "# shifts drawn for the side-chain NH2 peaks (the shift list has none): residue atom ppm\n";
    for (const auto& [atom, shift] : set.side_chain_shifts) {
      text += std::to_string(atom.residue) + " " + atom.atom + " " + fixed(shift, 3) + "\n";
    }
  }
  return text;
}

std::optional<std::string> write_file_whole(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing before the test pushes out the last buffered bytes, so that a full disk shows up in
    // the stream state. The destructor would close the file too, but without reporting a failure.
    file.close();
    if (!file) {
      // With an error code the removal does not throw when it fails, and the message about the
      // write still reaches the caller.
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return "cannot write " + path + "; check that its folder exists and is writable";
    }
  }
  std::error_code code;
  // The temporary file lies in the same folder, so the rename stays within one file system and
  // needs no copying. Until it succeeds, an older file of that name keeps its content.
  std::filesystem::rename(temporary, path, code);
  if (code) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return "cannot write " + path + " (" + code.message() + "); check that nothing else of that name is in the way";
  }
  return std::nullopt;
}

// Stops at the first file that fails. Files finished before it stay in the folder, so a failed run
// can leave part of a set, and files of an earlier run that are not asked for now are not removed.
std::optional<std::string> write_peak_lists(const std::string& folder, const PeakListSet& set,
                                            const PeakListOptions& options, const std::string& source) {
  const std::filesystem::path base(folder);
  std::error_code code;
  // A folder that already exists is not an error here.
  std::filesystem::create_directories(base, code);
  if (code) return "cannot create the folder " + folder + " (" + code.message() + "); choose another --out";
  std::vector<std::pair<std::string, std::string>> files;
  for (const SimulatedPeakList& list : set.lists) {
    if (options.sparky) files.emplace_back(list_file_name(list, ".list"), sparky_list_text(set, list, options.label_peaks));
    // The truth file is written whichever formats were chosen, and also when the labels already
    // show the assignments.
    files.emplace_back(list_file_name(list, "_truth.txt"), truth_list_text(list));
  }
  if (options.nef) files.emplace_back("peaks.nef", nef_text(set, options.label_peaks));
  const std::string stem = std::filesystem::path(source).stem().string();
  // The sequence is named after the shift list without its extension, so "shifts.csv" gives
  // "shifts".
  files.emplace_back("sequence.fasta", fasta_text(set, stem.empty() ? "sequence" : stem));
  files.emplace_back("peak_lists.txt", peak_lists_summary(set, options, source));
  for (const auto& [name, text] : files) {
    if (auto error = write_file_whole((base / name).string(), text)) return error;
  }
  return std::nullopt;
}

}  // namespace orvelle::tools
