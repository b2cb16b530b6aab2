/*
 * Runs one export from input files to finished output folder. run_export calls export_files, which
 * reads the set, then the spin-system file checked against it, then the result files, forms the
 * consensus and builds the output texts in memory, keyed by name relative to the output folder.
 * Only then does write_folder_whole touch that folder, so an input error leaves it as it was. With
 * a spin-system file, shifts come from the labelled peaks of its lists; otherwise they come from
 * the table rows, and no Sparky lists are made.
 */
#include "export/export_run.hpp"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <ostream>
#include <stdexcept>

#include "common/output_file.hpp"
#include "common/text.hpp"
#include "export/input_set.hpp"
#include "export/nef_round_trip.hpp"
#include "export/nef_writer.hpp"
#include "export/nmr_star_writer.hpp"
#include "export/pinning.hpp"
#include "export/report_contents.hpp"
#include "export/report_html.hpp"
#include "export/sparky_writer.hpp"
#include "export/table_columns.hpp"
#include "formats/file_text.hpp"
#include "formats/nef.hpp"
#include "formats/nmrpipe.hpp"
#include "formats/sparky_list.hpp"
#include "formats/xeasy.hpp"

namespace orvelle::exporting {

namespace fs = std::filesystem;

namespace {

// An output that cannot be written: exit status 1, where inputs give 2.
struct OutputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// lists[i] is loaded from file.lists[i], so one index serves both. `path` is kept because relative
// peak list paths in the file count from its folder.
struct SpinSystems {
  std::string path;
  spin_systems::SpinSystemFile file;
  std::vector<formats::PeakList> lists;  // in the file's list order
  std::string chain = "A";               // a NEF project's own chain code, else A
};

// Relative paths count from the base file's folder, not the working directory: peaks/a.list named
// in run/spin_systems.txt becomes run/peaks/a.list.
std::string relative_to(const std::string& base_file, const std::string& path) {
  return fs::path(path).is_absolute() ? path : (fs::path(base_file).parent_path() / path).string();
}

std::runtime_error mismatch(const std::string& path, const std::string& what) {
  return std::runtime_error(path + ": " + what +
                            "; name the spin-system file written with these tables (--spin-systems) or prepare the set anew");
}

// Throws at the first thing that does not fit. The lists must be loaded before the call, since
// shift records are checked against their peak counts.
void check_spin_systems(const SpinSystems& s, const InputSet& set) {
  const auto& f = s.file;
  if (!f.sequence.empty() && f.sequence != set.sequence) throw mismatch(s.path, "its sequence is not the set's");
  if (f.tables.size() != static_cast<std::size_t>(set.tables.size())) {
    throw mismatch(s.path, "it describes " + std::to_string(f.tables.size()) + " tables, the control file names " +
                               std::to_string(set.tables.size()));
  }
  for (std::size_t t = 0; t < f.tables.size(); ++t) {
    // Compares bare file names, so tables reached through another folder still match.
    const std::string named = fs::path(set.names.spectrum_file_names[t]).filename().string();
    if (fs::path(f.tables[t].file).filename().string() != named) {
      throw mismatch(s.path, "its table " + std::to_string(t + 1) + " is " + f.tables[t].file +
                                 ", the control file's is " + set.names.spectrum_file_names[t]);
    }
  }
  auto check_row = [&](int table, int row) {
    if (table < 1 || table > set.tables.size() || row < 1 || row > set.tables(table).n_peaks) {
      throw mismatch(s.path, "it names row " + std::to_string(row) + " of table " + std::to_string(table) +
                                 ", which the tables do not have");
    }
  };
  for (const auto& r : f.rows) check_row(r.table, r.row);
  for (const auto& r : f.shifts) {
    check_row(r.table, r.row);
    const bool known_peak = r.list >= 1 && static_cast<std::size_t>(r.list) <= s.lists.size() && r.peak >= 1 &&
                            static_cast<std::size_t>(r.peak) <= s.lists[static_cast<std::size_t>(r.list - 1)].peaks.size();
    if (!known_peak) {
      throw mismatch(s.path, "it names peak " + std::to_string(r.peak) + " of list " + std::to_string(r.list) +
                                 ", which the peak list does not have");
    }
  }
}

// Reads one peak list in its recorded format. `chain` is changed only by a NEF file whose first
// residue has a chain code; with several such files the last one loaded decides.
formats::PeakList load_list(const spin_systems::ListRecord& record, const std::string& spin_system_path,
                            std::string& chain) {
  const std::string path = relative_to(spin_system_path, record.path);
  formats::PeakList list;
  if (record.format == "sparky") {
    list = formats::read_sparky_list(path);
  } else if (record.format == "xeasy") {
    list = formats::read_xeasy_peaks(path);
  } else if (record.format == "nmrpipe") {
    list = formats::read_nmrpipe_table(path);
  } else if (record.format == "nef") {
    formats::NefProject project = formats::read_nef(path);
    if (!project.sequence.residues.empty() && !project.sequence.residues.front().chain_code.empty()) {
      chain = project.sequence.residues.front().chain_code;
    }
    for (formats::PeakList& spectrum : project.spectra) {
      if (spectrum.name == record.name) list = std::move(spectrum);
    }
    if (list.name != record.name) {
      throw std::runtime_error(path + ": no spectrum frame " + record.name + " as the spin-system file " +
                               spin_system_path + " says; name the NEF file the set was prepared from");
    }
  } else {
    throw std::runtime_error(spin_system_path + ": list " + std::to_string(record.list) + " is a " + record.format +
                             " peak list, which the export cannot read back; export from the tables alone by "
                             "naming no spin-system file");
  }
  // nef_output later picks and groups the NEF lists by these two fields, so they must hold the
  // resolved path and the recorded format.
  list.file = path;
  list.format = record.format;
  // The nuclei the preparation settled on, where the file itself does not say.
  for (std::size_t d = 0; d < list.dimensions.size() && d < record.nuclei.size(); ++d) {
    const std::string& n = record.nuclei[d];
    // An H, N or C in the record replaces the nucleus read from the peak list; other text leaves
    // it unchanged.
    list.dimensions[d].nucleus = n == "H" ? formats::Nucleus::H : n == "N" ? formats::Nucleus::N
                                 : n == "C" ? formats::Nucleus::C : list.dimensions[d].nucleus;
  }
  // Labels are set by dimension number using the record's nuclei, so both sides need the same
  // number of dimensions.
  if (list.dimensions.size() != record.nuclei.size()) {
    throw std::runtime_error(path + ": " + std::to_string(list.dimensions.size()) + " dimensions where " +
                             spin_system_path + " says " + std::to_string(record.nuclei.size()) +
                             "; name the peak list the set was prepared from");
  }
  return list;
}

// Returns nullopt only if no file was named and the default one does not exist; a named file goes
// to the reader without that test.
std::optional<SpinSystems> read_spin_systems(const ExportOptions& options, const InputSet& set) {
  std::string path;
  if (options.spin_system_file) {
    path = *options.spin_system_file;
  } else {
    path = (fs::path(set.folder) / "spin_systems.txt").string();
    if (!fs::exists(path)) return std::nullopt;
  }
  SpinSystems s{path, spin_systems::read_spin_system_file(path), {}};
  // Loading also settles s.chain, and check_spin_systems needs the complete lists, so the check
  // comes after this loop.
  for (const auto& record : s.file.lists) s.lists.push_back(load_list(record, path, s.chain));
  check_spin_systems(s, set);
  return s;
}

// Characters other than letters, digits, _ and - become _, so the name HNCA 1 gives
// sparky/HNCA_1.list. A second list without a name gives sparky/list2.list.
std::string list_file_name(const formats::PeakList& list, std::size_t index) {
  std::string name;
  for (char c : list.name) name += (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') ? c : '_';
  return "sparky/" + (name.empty() ? "list" + std::to_string(index + 1) : name) + ".list";
}

std::vector<double> residue_merit(const consensus::Consensus& consensus) {
  // The filler at index 0 lets a residue index counted from 1 be used directly: merit[1] is the
  // first residue's share.
  std::vector<double> merit{0.0};
  for (const auto& residue : consensus.residues) merit.push_back(residue.share);
  return merit;
}

}  // namespace


namespace {

std::vector<std::vector<std::string>> column_atoms(const std::optional<SpinSystems>& s, const InputSet& set) {
  if (!s) return infer_table_columns(set.tables, set.connections);
  std::vector<std::vector<std::string>> columns;
  for (const auto& table : s->file.tables) columns.push_back(table.columns);
  return columns;
}

// assignment.nef: the NEF file the set came from written back with the assignment, or a new one.
std::string nef_output(const std::optional<SpinSystems>& s, const std::vector<std::vector<PeakAtoms>>& atoms,
                       const ExportSequence& sequence, const std::vector<AtomShift>& shifts,
                       const consensus::Consensus& consensus) {
  std::vector<LabelledSpectrum> spectra;
  std::vector<SpectrumAtoms> nef_spectra;
  std::string nef_source;
  for (std::size_t l = 0; s && l < s->lists.size(); ++l) {
    // The first NEF list fixes the file to be written back. Later lists from that same path join
    // it, while other formats and lists from a second NEF file go to `spectra` and are added as
    // new frames.
    if (s->lists[l].format == "nef" && (nef_source.empty() || nef_source == s->lists[l].file)) {
      nef_source = s->lists[l].file;
      nef_spectra.push_back({s->lists[l].name, atoms[l]});
    } else {
      spectra.push_back({&s->lists[l], &atoms[l]});
    }
  }
  if (nef_source.empty()) return nef_text("orvelle_assignment", kExportVersion, sequence, shifts, spectra, consensus);
  std::vector<StarFrame> added{nef_shift_list_frame(sequence, shifts)};
  for (const LabelledSpectrum& spectrum : spectra) added.push_back(nef_spectrum_frame(spectrum, sequence));
  added.push_back(nef_confidence_frame(sequence, consensus));
  return nef_round_trip_text(formats::read_regular_file(nef_source), nef_source, nef_spectra, sequence, added);
}

// pinned/: the set anew, and a spin-system file that names the same peak lists from there.
void add_pinned_set(const InputSet& set, const std::optional<SpinSystems>& s, const consensus::Consensus& consensus,
                    consensus::Confidence least, std::map<std::string, std::string>& files) {
  for (auto& [name, text] : pinned_set_files(set, consensus, least)) files["pinned/" + name] = std::move(text);
  if (!s) return;
  spin_systems::SpinSystemFile pinned = s->file;
  // The pinned file sits in another folder, from which a relative path would no longer lead to the
  // peak list, so paths are made absolute.
  for (auto& list : pinned.lists) list.path = fs::absolute(relative_to(s->path, list.path)).lexically_normal().string();
  // write_spin_system_file writes to a path, so the text passes through a temporary file; the
  // process id keeps exports running at the same time apart.
  const std::string temporary = fs::temp_directory_path() / ("orvelle-spin-systems-" + std::to_string(::getpid()));
  spin_systems::write_spin_system_file(temporary, pinned);
  files["pinned/spin_systems.txt"] = formats::read_regular_file(temporary);
  fs::remove(temporary);
}

}  // namespace

std::map<std::string, std::string> export_files(const ExportOptions& options, std::ostream& out) {
  const InputSet set = read_input_set(options.control_file);
  const std::optional<SpinSystems> s = read_spin_systems(options, set);
  std::vector<consensus::RunResult> runs;
  for (const std::string& file : options.result_files) runs.push_back(consensus::read_run(file, set.shape()));
  // Without a spin-system file, residues are numbered from 1 in chain A.
  const ExportSequence sequence{set.sequence, s ? s->file.first_residue_number : 1, s ? s->chain : "A"};
  consensus::Consensus consensus = consensus::form_consensus(runs, set.sequence, sequence.first_number, options.thresholds);
  // Changes the consensus in place, so it runs before any text or label is made from it.
  consensus::add_fragments(consensus, set.tables, set.connections);
  out << "consensus over " << set.sequence.size() << " residues from result files: " << runs.size() << "\n";

  const std::vector<std::vector<std::string>> columns = column_atoms(s, set);
  std::vector<std::vector<PeakAtoms>> atoms;
  std::vector<AtomShift> shifts;
  if (s) {
    atoms = assign_peaks(consensus, s->file, s->lists);
    shifts = shift_list(peak_observations(s->lists, atoms));
  } else {
    shifts = shift_list(table_observations(consensus, columns, table_shifts(set.tables)));
  }
  std::map<std::string, std::string> files;
  files["consensus.txt"] = consensus::consensus_text(consensus);
  // Only the NMR-STAR text falls back on the control file's name; the report gets options.title as
  // given, even when empty.
  const std::string title = options.title.empty() ? set.control_file : options.title;
  files["shifts.str"] = nmr_star_text(title, sequence, shifts, residue_merit(consensus));
  for (std::size_t l = 0; s && l < s->lists.size(); ++l) {
    files[list_file_name(s->lists[l], l)] = sparky_list_text(s->lists[l], atoms[l], sequence);
  }
  files["assignment.nef"] = nef_output(s, atoms, sequence, shifts, consensus);
  files["report.html"] = render_report_html(report_contents(options.title, consensus, set, columns, s ? &s->file : nullptr));
  if (options.pin) add_pinned_set(set, s, consensus, *options.pin, files);
  return files;
}

// Builds the new folder beside the target under a hidden name, then swaps by rename. Sharing the
// parent normally keeps both on one filesystem, which rename needs. For results/out and process 42
// the working folder is results/.out.writing-42 and the set-aside one results/.out.old-42.
void write_folder_whole(const std::string& folder, const std::map<std::string, std::string>& files) {
  const fs::path target = fs::path(folder).lexically_normal();
  // A bare name such as out has no parent path, so the current folder is used.
  const fs::path parent = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const std::string tag = std::to_string(::getpid());
  const std::string hidden = std::string(".").append(target.filename().string());
  const fs::path temporary = parent / (hidden + ".writing-" + tag);
  const fs::path old = parent / (hidden + ".old-" + tag);
  std::error_code ignored;
  try {
    fs::remove_all(temporary, ignored);
    fs::create_directories(temporary);
    for (const auto& [name, text] : files) {
      const fs::path path = temporary / name;
      fs::create_directories(path.parent_path());
      std::string error;
      if (!write_file_whole(path.string(), text, error, false)) throw OutputError(error);
    }
    const bool replacing = fs::exists(target);
    // A folder cannot be renamed onto one that has contents, so the earlier output is moved aside
    // first and deleted once the new one is in place.
    if (replacing) fs::rename(target, old);
    fs::rename(temporary, target);
    if (replacing) fs::remove_all(old, ignored);
  } catch (const fs::filesystem_error& error) {
    // Reports a failed cleanup through `ignored` instead of throwing, so it cannot hide the first
    // error.
    fs::remove_all(temporary, ignored);
    throw OutputError("cannot write the output folder " + folder + " (" + error.code().message() +
                      "); choose a folder you can write to with --out");
  } catch (const OutputError&) {
    fs::remove_all(temporary, ignored);
    throw OutputError("cannot write the output folder " + folder + "; choose a folder you can write to with --out");
  }
}

// Two try blocks separate the exit statuses: an exception from export_files gives 2, one from
// write_folder_whole gives 1.
int run_export(const ExportOptions& options, std::ostream& out, std::ostream& err) {
  std::map<std::string, std::string> files;
  try {
    files = export_files(options, out);
  } catch (const std::exception& error) {
    err << "orvelle_export: " << error.what() << "\n";
    return 2;
  }
  try {
    write_folder_whole(options.out_folder, files);
  } catch (const std::exception& error) {
    err << "orvelle_export: " << error.what() << "\n";
    return 1;
  }
  // Printed after the swap, so the paths listed are the final ones.
  for (const auto& [name, text] : files) out << "wrote " << (fs::path(options.out_folder) / name).string() << "\n";
  return 0;
}

}  // namespace orvelle::exporting
