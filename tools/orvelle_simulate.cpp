// orvelle_simulate: makes a complete input set of both programs from an assigned shift list.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/peak_list_files.hpp"
#include "tools/peak_list_simulation.hpp"
#include "tools/shift_list.hpp"
#include "tools/simulation.hpp"

namespace {

using orvelle::tools::SimulationOptions;

// The option names are spelled again in apply_option and parse_arguments, so a new option has to
// be added both here and there. The text goes to standard output for --help and to standard error
// after a bad argument.
constexpr const char* USAGE =
    "usage: orvelle_simulate --shifts FILE.csv --out FOLDER [options]\n"
    "spectra:  --seed N (1)  --first R --last R (whole list)  --carbonyl\n"
    "          --missing FRACTION (0.05)  --noise-peaks N (2)  --anchors N (0)\n"
    "          --sigma-h PPM (0.01)  --sigma-n PPM (0.1)  --sigma-c PPM (0.1)  --tolerance-factor K (4)\n"
    "runs:     --title TEXT  --run-seed N (12345)  --group-size N (40)  --pool-size N (20)\n"
    "          --steps N (200)  --nsga-attempts N (2)  --mc-attempts N (500)  --free-steps N (10)\n"
    "          --pure-attempts N (20)  --mutation-rate X (0.8)  --add-mutation-rate X (0.5)\n"
    "          --crossover-rate X (0.8)  --null-probability X (0.1)  --w-min A,B,C,D (1,2,0.5,1)\n"
    "          --w-max A,B,C,D (3,6,1.5,1)\n"
    "peak lists: --peak-lists sparky|nef|sparky,nef  --experiments LIST (hsqc,hncacb,cbcaconh;\n"
    "          also hnca, hncoca, hnco, hncaco)  --label-peaks  --reference-offset PPM_H,PPM_N (0.01,0.05)\n"
    "          --no-tables (write the peak lists only)\n";

// The whole text must form one number. from_chars skips no leading blanks and takes no plus sign,
// and asking ptr to reach the end turns down "12x". An empty text or a number out of range for T
// fails through ec.
template <typename T>
bool parse_value(std::string_view text, T& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end;
}

// On failure the numbers before the bad one have already been stored, so a caller has to give up
// on false, as parse_arguments does.
bool parse_four(std::string_view text, std::array<double, 4>& values) {
  for (std::size_t k = 0; k < 4; ++k) {
    const std::size_t comma = text.find(',');
    // A comma has to follow each of the first three numbers and none may follow the fourth, so
    // "1,2,3" fails at the third and "1,2,3,4,5" at the fourth.
    if ((comma == std::string_view::npos) != (k == 3)) return false;
    if (!parse_value(text.substr(0, comma), values[k])) return false;
    if (k < 3) text.remove_prefix(comma + 1);
  }
  return true;
}

// The items are views into the caller's text and last only as long as it does. Empty items are
// kept: "a,,b" gives three items and an empty text gives one, and the callers refuse them.
std::vector<std::string_view> split_commas(std::string_view text) {
  std::vector<std::string_view> items;
  while (true) {
    const std::size_t comma = text.find(',');
    items.push_back(text.substr(0, comma));
    if (comma == std::string_view::npos) return items;
    text.remove_prefix(comma + 1);
  }
}

bool parse_formats(std::string_view text, orvelle::tools::PeakListOptions& options) {
  // Both start off, so that this option replaces an earlier choice and a flag that is already true
  // reveals a repeated name.
  options.sparky = options.nef = false;
  for (const std::string_view format : split_commas(text)) {
    // An unknown name is bound to nef for a moment, but the next line returns before anything is
    // set through it.
    bool& flag = format == "sparky" ? options.sparky : options.nef;
    if ((format != "sparky" && format != "nef") || flag) return false;
    flag = true;
  }
  return true;
}

bool parse_experiments(std::string_view text, orvelle::tools::PeakListOptions& options) {
  // The given names replace the previous selection, and their order becomes the order of the
  // spectra in the output.
  options.experiments.clear();
  for (const std::string_view name : split_commas(text)) {
    const auto experiment = orvelle::tools::experiment_from_name(name);
    if (!experiment) return false;
    // A repeat is refused because a list takes its file name and its NEF frame name from the
    // experiment, so a second one would collide with the first.
    if (std::find(options.experiments.begin(), options.experiments.end(), *experiment) != options.experiments.end()) {
      return false;
    }
    options.experiments.push_back(*experiment);
  }
  return true;
}

// Takes exactly two numbers, H and then N. They are the sizes of random offsets: simulate_list
// multiplies them by a Gaussian draw, which supplies the sign, so negative values are refused. NaN
// fails the comparisons as well.
bool parse_offsets(std::string_view text, orvelle::tools::PeakListOptions& options) {
  const std::vector<std::string_view> values = split_commas(text);
  return values.size() == 2 && parse_value(values[0], options.reference_offset_h) &&
         parse_value(values[1], options.reference_offset_n) && options.reference_offset_h >= 0.0 &&
         options.reference_offset_n >= 0.0;
}

// Applies one option with its value; false when the option is unknown or its value is malformed.
bool apply_option(std::string_view name, std::string_view value, SimulationOptions& o) {
  auto& r = o.run;
  // The three text options share one assignment. Any text is accepted here; parse_arguments
  // refuses an empty --shifts or --out at the end.
  std::string* text = name == "--shifts" ? &o.shifts_file
                      : name == "--out"  ? &o.output_folder
                      : name == "--title" ? &o.title
                                          : nullptr;
  if (text != nullptr) {
    *text = value;
    return true;
  }
  if (name == "--seed") return parse_value(value, o.seed);
  if (name == "--first") return parse_value(value, o.first_residue);
  if (name == "--last") return parse_value(value, o.last_residue);
  if (name == "--missing") return parse_value(value, o.missing_fraction);
  if (name == "--noise-peaks") return parse_value(value, o.noise_peaks);
  if (name == "--anchors") return parse_value(value, o.anchors);
  if (name == "--sigma-h") return parse_value(value, o.sigma[orvelle::tools::NUCLEUS_H]);
  if (name == "--sigma-n") return parse_value(value, o.sigma[orvelle::tools::NUCLEUS_N]);
  if (name == "--sigma-c") {
    // One value serves CA, CB and C. It is read into a local first, so that a bad value leaves the
    // three as they were.
    double sigma = 0.0;
    if (!parse_value(value, sigma)) return false;
    o.sigma[orvelle::tools::NUCLEUS_CA] = o.sigma[orvelle::tools::NUCLEUS_CB] = o.sigma[orvelle::tools::NUCLEUS_C] = sigma;
    return true;
  }
  if (name == "--tolerance-factor") return parse_value(value, o.tolerance_factor);
  if (name == "--run-seed") return parse_value(value, r.seed);
  if (name == "--group-size") return parse_value(value, r.group_size);
  if (name == "--pool-size") return parse_value(value, r.pool_size);
  if (name == "--steps") return parse_value(value, r.n_steps);
  if (name == "--nsga-attempts") return parse_value(value, r.n_nsga_attempts);
  if (name == "--mc-attempts") return parse_value(value, r.n_mc_attempts);
  if (name == "--free-steps") return parse_value(value, r.n_free_steps);
  if (name == "--pure-attempts") return parse_value(value, r.pure_attempts);
  if (name == "--mutation-rate") return parse_value(value, r.mutation_rate);
  if (name == "--add-mutation-rate") return parse_value(value, r.add_mutation_rate);
  if (name == "--crossover-rate") return parse_value(value, r.crossover_rate);
  if (name == "--null-probability") return parse_value(value, r.null_probability);
  if (name == "--w-min") return parse_four(value, r.w_min);
  if (name == "--w-max") return parse_four(value, r.w_max);
  if (name == "--peak-lists") return parse_formats(value, o.peak_lists);
  if (name == "--experiments") return parse_experiments(value, o.peak_lists);
  if (name == "--reference-offset") return parse_offsets(value, o.peak_lists);
  return false;
}

// Options apply from left to right, so a repeated one ends with its last value. Whenever the
// result is false, error holds a message for the user.
bool parse_arguments(int argc, char** argv, SimulationOptions& options, std::string& error) {
  bool peak_list_option = false;
  for (int k = 1; k < argc; ++k) {
    const std::string_view name = argv[k];
    bool* flag = name == "--carbonyl"      ? &options.carbonyl
                 : name == "--label-peaks" ? &options.peak_lists.label_peaks
                 : name == "--no-tables"   ? &options.peak_lists.only
                                           : nullptr;
    if (flag != nullptr) {
      *flag = true;
      // --carbonyl is the one flag that makes sense without --peak-lists, so it does not count
      // here.
      peak_list_option = peak_list_option || flag != &options.carbonyl;
      continue;
    }
    if (k + 1 >= argc) {
      error = "the option " + std::string(name) + " needs a value";
      return false;
    }
    // The increment steps over the value, so the loop goes on with the next name. The value is
    // taken as it stands, even with a leading dash, which lets a negative number reach its parser.
    const std::string_view value = argv[++k];
    peak_list_option = peak_list_option || name == "--experiments" || name == "--reference-offset";
    if (!apply_option(name, value, options)) {
      error = "unknown option or bad value: " + std::string(name) + " " + std::string(value);
      return false;
    }
  }
  if (options.shifts_file.empty() || options.output_folder.empty()) {
    error = "both --shifts and --out are needed";
    return false;
  }
  // Checked after the loop, so that --peak-lists may stand before or after the options that depend
  // on it.
  if (peak_list_option && !options.peak_lists.wanted()) {
    error = "--experiments, --label-peaks, --reference-offset and --no-tables need --peak-lists sparky, nef or sparky,nef";
    return false;
  }
  return true;
}

void print_summary(const SimulationOptions& options, const orvelle::tools::SimulatedSet& set) {
  std::printf("%s: %zu residues\n", options.output_folder.c_str(), set.sequence.size());
  for (std::size_t t = 0; t < set.tables.size(); ++t) {
    const auto& table = set.tables[t];
    std::printf("table %zu %s: %zu peaks (%d of the true peaks left out, %d noise peaks)\n", t + 1, table.file_name.c_str(),
                table.peaks.size(), table.n_missing, options.noise_peaks);
  }
  std::printf("true partner shifts outside their tolerances: %d of %d\n", set.n_true_pairs_mismatch, set.n_true_pairs);
  if (!set.anchored_residues.empty()) {
    std::printf("anchored residues:");
    for (const int r : set.anchored_residues) std::printf(" %d", r);
    std::printf("\n");
  }
}

void print_peak_list_summary(const std::string& folder, const orvelle::tools::PeakListSet& lists) {
  std::printf("%s: peak lists of %zu residues\n", folder.c_str(), lists.residues.size());
  for (const auto& list : lists.lists) {
    // printf needs a terminated string, which a string_view does not promise, so the name is
    // copied into a temporary that lives until the call ends.
    std::printf("peak list %s: %zu peaks (%d of %d true peaks left out, %d noise peaks)\n",
                std::string(orvelle::tools::experiment_name(list.experiment)).c_str(), list.peaks.size(), list.n_missing,
                list.n_true, list.n_noise);
  }
}

}  // namespace

// Returns 0 on success, 2 for bad arguments and 1 when reading, simulating or writing fails. The
// tables come first and the peak lists second, both into the same folder.
int main(int argc, char** argv) {
  // Help is recognised only as the sole argument; elsewhere --help is handled like an option that
  // needs a value.
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::cout << USAGE;
    return 0;
  }
  SimulationOptions options;
  std::string error;
  if (!parse_arguments(argc, argv, options, error)) {
    std::cerr << "orvelle_simulate: " << error << '\n' << USAGE;
    return 2;
  }
  std::vector<orvelle::tools::ResidueShifts> residues;
  orvelle::tools::SimulatedSet set;
  // Each step runs only if the one before it succeeded, and the step that fails leaves its message
  // in error. SIMULATE runs even with --no-tables, so a failure it reports ends such a run too.
  if (!orvelle::tools::READ_SHIFT_LIST(options.shifts_file, residues, error) ||
      !orvelle::tools::SIMULATE(options, residues, set, error) ||
      (!options.peak_lists.only && !orvelle::tools::WRITE_SIMULATED_SET(options, set, error))) {
    std::cerr << "orvelle_simulate: " << error << '\n';
    return 1;
  }
  if (!options.peak_lists.only) print_summary(options, set);
  if (options.peak_lists.wanted()) {
    const auto sequence = orvelle::tools::selected_residues(options.first_residue, options.last_residue, residues);
    // The fields are filled by position, so their order has to follow PeakNoise. The CA entry
    // stands for the carbon axis, since --sigma-c sets CA, CB and C alike.
    const orvelle::tools::PeakNoise noise{options.seed, options.missing_fraction, options.noise_peaks,
                                          options.sigma[orvelle::tools::NUCLEUS_H], options.sigma[orvelle::tools::NUCLEUS_N],
                                          options.sigma[orvelle::tools::NUCLEUS_CA]};
    const auto lists = orvelle::tools::simulate_peak_lists(sequence, options.peak_lists, noise);
    // Only the bare file name goes into the summary and the FASTA header, so the output does not
    // depend on the folder of the shift list: "data/set1.csv" gives "set1.csv".
    const std::string source = std::filesystem::path(options.shifts_file).filename().string();
    if (auto failure = orvelle::tools::write_peak_lists(options.output_folder, lists, options.peak_lists, source)) {
      std::cerr << "orvelle_simulate: " << *failure << '\n';
      return 1;
    }
    print_peak_list_summary(options.output_folder, lists);
  }
  return 0;
}
