/*
 * Turns the command line's choices into a written input set. The options are parsed strictly, and
 * a bad one throws UsageError with the accepted form in its message. The sequence is read first,
 * then the spectra with their axes resolved; the spectra are grouped into spin systems, and the
 * tables and the report are made from that grouping. Helpers report trouble only by throwing, and
 * run_prepare alone turns exceptions into an exit status.
 */
#include "prepare/run.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <stdexcept>

#include "formats/nef.hpp"
#include "formats/nmrpipe.hpp"
#include "formats/read_error.hpp"
#include "formats/sequence_readers.hpp"
#include "formats/sparky_list.hpp"
#include "formats/xeasy.hpp"
#include "prepare/input_set.hpp"
#include "prepare/summary.hpp"
#include "spin_systems/experiment.hpp"
#include "spin_systems/grouping.hpp"

namespace orvelle::prepare {
namespace {

using spin_systems::Experiment;
using spin_systems::SpectrumInput;

// A stop the user can act on (exit status 1).
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Splits at the first equals sign, so the value may hold more of them: "hncacb=a=b.list" gives
// "hncacb" and "a=b.list". A missing sign or an empty side throws, so callers get two non-empty
// parts.
std::pair<std::string, std::string> split_pair(const std::string& text, const char* option, const char* form) {
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0 || equals + 1 == text.size())
    throw UsageError(std::string(option) + " " + text + ": expected " + form);
  return {text.substr(0, equals), text.substr(equals + 1)};
}

// Callers pass the option's name only for the error message, so the user sees which option held
// the unknown name.
Experiment experiment_named(const std::string& name, const char* option) {
  const std::optional<Experiment> experiment = spin_systems::experiment_from_name(name);
  if (!experiment)
    throw UsageError(std::string(option) + ": unknown experiment \"" + name + "\"; accepted are " +
                     spin_systems::accepted_experiment_names());
  return *experiment;
}

// EXP=VALUE options keyed by experiment.
std::map<Experiment, std::string> by_experiment(const std::vector<std::string>& values, const char* option, const char* form) {
  std::map<Experiment, std::string> map;
  for (const std::string& value : values) {
    const auto [name, rest] = split_pair(value, option, form);
    // Assignment, not insertion: if an experiment is given twice, the last value counts.
    map[experiment_named(name, option)] = rest;
  }
  return map;
}

// A format given by the user wins over the extension. The comparison is case-sensitive, and any
// other extension, or none, falls back to sparky.
std::string format_of(const std::string& file, const std::optional<std::string>& given) {
  if (given) return *given;
  const std::string extension = std::filesystem::path(file).extension().string();
  if (extension == ".nef") return "nef";
  if (extension == ".peaks") return "xeasy";
  if (extension == ".tab") return "nmrpipe";
  return "sparky";
}

// The spectrum of a NEF project that is of the experiment, by its classification, type or frame name.
std::optional<Experiment> experiment_of_nef_spectrum(const formats::PeakList& list) {
  // The spectrum's own classification is tried first; the frame name is only the fallback.
  if (auto e = spin_systems::experiment_from_name(list.experiment)) return e;
  std::string name = list.name;
  const std::string prefix = "nef_nmr_spectrum_";
  // Frame names carry the category as a prefix, so "nef_nmr_spectrum_hncacb" is looked up as
  // "hncacb".
  if (name.rfind(prefix, 0) == 0) name = name.substr(prefix.size());
  return spin_systems::experiment_from_name(name);
}

// Of a NEF file with several spectra of the experiment, the first is taken. A spectrum whose
// experiment is not recognised yields an empty optional, which equals no experiment and is
// skipped.
formats::PeakList read_list(Experiment experiment, const std::string& file, const std::string& format) {
  if (format == "sparky") return formats::read_sparky_list(file);
  if (format == "xeasy") return formats::read_xeasy_peaks(file);
  if (format == "nmrpipe") return formats::read_nmrpipe_table(file);
  if (format == "nef") {
    for (formats::PeakList& list : formats::read_nef(file).spectra)
      if (experiment_of_nef_spectrum(list) == experiment) return list;
    throw UsageError(file + ": the NEF file holds no " + spin_systems::canonical_name(experiment) +
                     " spectrum; name the experiment its spectrum frame has");
  }
  throw UsageError(file + ": the format \"" + format + "\" cannot be read; give --format EXP=sparky, nef or xeasy");
}

// Reads one nucleus per dimension and stores the zero-based dimension under that nucleus: "N,C,H"
// gives n = 0, c = 1, h = 2. An axis still at -1 afterwards was not named.
spin_systems::Axes axes_given(const std::string& text, Experiment experiment, const formats::PeakList& list) {
  spin_systems::Axes axes{-1, -1, -1};
  std::size_t start = 0;
  // The bound includes text.size(), so a trailing comma leaves an empty last nucleus, which is
  // rejected. After a last nucleus without a comma, start is size + 1 and the loop ends.
  for (int d = 0; start <= text.size(); ++d) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string nucleus = text.substr(start, comma - start);
    if (nucleus != "H" && nucleus != "N" && nucleus != "C")
      throw UsageError("--axes " + spin_systems::canonical_name(experiment) + "=" + text +
                       ": expected H, N or C per dimension in the file's order, such as H,N,C");
    (nucleus == "H" ? axes.h : nucleus == "N" ? axes.n : axes.c) = d;
    start = comma + 1;
  }
  const int dimensions = static_cast<int>(list.dimensions.size());
  // Carbon must be named exactly when the experiment has it, and no index may lie beyond the
  // dimensions of the list, since the axes are later used to pick coordinates from its peaks.
  if (axes.h < 0 || axes.n < 0 || (spin_systems::has_carbon(experiment) != (axes.c >= 0)) ||
      std::max({axes.h, axes.n, axes.c}) >= dimensions)
    throw UsageError("--axes " + spin_systems::canonical_name(experiment) + "=" + text + ": the list " + list.file + " has " +
                     std::to_string(dimensions) + " dimensions; name each of H, N (and C for a 3D list) once");
  return axes;
}

// Gathers the spectra of the NEF project, then the --peaks lists, and only then sets the axes, so
// that --axes applies to both sources. The --format option matters for --peaks lists alone.
std::vector<SpectrumInput> read_spectra(const PrepareCommand& command, std::ostream& out) {
  const auto formats_given = by_experiment(command.formats, "--format", "EXP=FORMAT, such as hncacb=sparky");
  const auto axes_text = by_experiment(command.axes, "--axes", "EXP=H,N,C");
  std::vector<SpectrumInput> spectra;
  if (!command.nef_file.empty())
    for (formats::PeakList& list : formats::read_nef(command.nef_file).spectra) {
      const std::optional<Experiment> experiment = experiment_of_nef_spectrum(list);
      // A project may hold spectra of other kinds, so an unknown one is reported and skipped,
      // while an unknown name in --peaks stops the run.
      if (!experiment) {
        out << " Passed over spectrum " << list.name << " of " << command.nef_file << ": experiment \"" << list.experiment
            << "\" is none of " << spin_systems::accepted_experiment_names() << "\n";
        continue;
      }
      spectra.push_back({*experiment, std::move(list), {}});
    }
  for (const std::string& value : command.peaks) {
    const auto [name, file] = split_pair(value, "--peaks", "EXP=FILE, such as hncacb=hncacb.list");
    const Experiment experiment = experiment_named(name, "--peaks");
    const auto given = formats_given.find(experiment);
    spectra.push_back({experiment, read_list(experiment, file, format_of(file, given == formats_given.end()
                                                                                   ? std::nullopt
                                                                                   : std::optional(given->second))), {}});
  }
  for (SpectrumInput& s : spectra) {
    const auto given = axes_text.find(s.experiment);
    s.axes = given != axes_text.end() ? axes_given(given->second, s.experiment, s.list)
                                      : spin_systems::detect_axes(s.list, s.experiment);
  }
  // Runs over both sources together, so a --peaks list does not replace the NEF spectrum of the
  // same experiment: the two clash and the run stops.
  for (std::size_t i = 0; i < spectra.size(); ++i)
    for (std::size_t j = i + 1; j < spectra.size(); ++j)
      if (spectra[i].experiment == spectra[j].experiment)
        throw UsageError("two " + spin_systems::canonical_name(spectra[i].experiment) + " lists (" + spectra[i].list.file +
                         ", " + spectra[j].list.file + "); give one list per experiment");
  return spectra;
}

// Nuclei not mentioned keep the defaults of GroupingOptions.
spin_systems::GroupingOptions grouping_options(const PrepareCommand& command) {
  spin_systems::GroupingOptions options;
  for (const std::string& value : command.tolerances) {
    const auto [nucleus, ppm] = split_pair(value, "--tolerance", "NUCLEUS=PPM, such as H=0.03");
    double tolerance = 0.0;
    try {
      std::size_t used = 0;
      tolerance = std::stod(ppm, &used);
      // std::stod stops at the first character it cannot use, so "0.03ppm" would pass as 0.03
      // without the length check. The throw joins the failures of stod itself in the handler
      // below, which gives them one message.
      if (used != ppm.size() || tolerance <= 0) throw std::invalid_argument(ppm);
    } catch (const std::exception&) {
      throw UsageError("--tolerance " + value + ": expected a number of ppm above 0, such as H=0.03");
    }
    if (nucleus == "H") options.tolerance_h = tolerance;
    else if (nucleus == "N") options.tolerance_n = tolerance;
    else if (nucleus == "C" || nucleus == "CA" || nucleus == "CB") options.tolerance_c = tolerance;
    else throw UsageError("--tolerance " + value + ": the nucleus is H, N or C");
  }
  return options;
}

// A sequence file takes precedence over the NEF project's sequence. The first residue number is
// passed on only for the sequence file.
formats::Sequence read_sequence(const PrepareCommand& command) {
  if (!command.sequence_file.empty()) return formats::read_sequence_file(command.sequence_file, command.first_number);
  if (command.nef_file.empty()) throw UsageError("no sequence: give --sequence FILE (FASTA, one-letter text, XEASY .seq) or --nef");
  formats::Sequence sequence = formats::nef_chain_sequence(formats::read_nef(command.nef_file));
  if (sequence.residues.empty())
    throw UsageError(command.nef_file + " holds no molecular system; give the sequence with --sequence FILE");
  return sequence;
}

int prepare(const PrepareCommand& command, std::ostream& out) {
  // These checks come before any file is read, so a missing option is reported at once.
  if (command.out.empty()) throw UsageError("no output folder: give --out DIR");
  if (command.peaks.empty() && command.nef_file.empty()) throw UsageError("no peak lists: give --peaks EXP=FILE or --nef FILE");
  const formats::Sequence sequence = read_sequence(command);
  const std::vector<SpectrumInput> spectra = read_spectra(command, out);
  const spin_systems::Grouping grouping = spin_systems::group_spin_systems(spectra, grouping_options(command));
  PrepareOptions options{command.title, command.seed, command.keep_assignments};
  const InputSet set = make_input_set(sequence, spectra, grouping, options);
  const std::string report = report_text(spectra, grouping, set);
  // The report goes to the console only after the write has returned; if writing throws, the user
  // sees the error and no claim that the set was written. The listing of left-out peaks goes to
  // the file only.
  write_input_set(command.out, set, report + listing_text(spectra, grouping), command.force);
  out << report << "Written to " << command.out << " (the peaks left out are listed in summary.txt)\n";
  return 0;
}

}  // namespace

// The handlers are tried in order, so the one for ReadError must stay ahead of the general one to
// give status 2. UsageError and the other standard exceptions end in status 1.
int run_prepare(const PrepareCommand& command, std::ostream& out, std::ostream& err) {
  try {
    return prepare(command, out);
  } catch (const formats::ReadError& error) {
    err << "orvelle_prepare: " << error.what() << "\n";
    return 2;
  } catch (const std::exception& error) {
    err << "orvelle_prepare: " << error.what() << "\n";
    return 1;
  }
}

}  // namespace orvelle::prepare
