#include "anneal/anneal_run.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <istream>
#include <numeric>
#include <ostream>

#include "anneal/anneal_control.hpp"
#include "anneal/confidence_file.hpp"
#include "anneal/confidence_sampling.hpp"
#include "anneal/replica_search.hpp"
#include "common/console_line.hpp"
#include "common/formatted_line.hpp"
#include "common/free_format_reader.hpp"
#include "common/input_file.hpp"
#include "common/output_file.hpp"
#include "common/random_stream.hpp"
#include "common/text.hpp"
#include "input/candidates.hpp"
#include "model/initial_data_file.hpp"
#include "model/random_start.hpp"
#include "run/output_names.hpp"
#include "run/reports.hpp"
#include "run/run.hpp"
#include "run/seed.hpp"
#include "selection/objective_rows.hpp"
#include "selection/pareto.hpp"

namespace orvelle {

namespace {

// The most individuals read from a result data file to choose the replicas' starts among.
constexpr int MAX_START_INDIVIDUALS = 10000;

// The anneal's lookups hold an entry for every pair of peaks of the two tables of each connection
// row (with the likelihood also of each row the connection rows imply); beyond this many pairs in
// all (about 250 MB of lookups) the run is refused.
constexpr long long MAX_PEAK_PAIRS = 25000000;

long long connection_peak_pairs(const RUN& run) {
  long long pairs = 0;
  for (int r = 1; r <= run.connections.rows.rows(); ++r) {
    const int a = run.connections.rows(r, TABLE_A), b = run.connections.rows(r, TABLE_B);
    pairs += static_cast<long long>(run.tables(a).n_peaks) * run.tables(b).n_peaks;
  }
  return pairs;
}

bool check_peak_pairs(const RUN& run, ObjectiveKind objective, Stop& stop) {
  const long long pairs = objective == ObjectiveKind::likelihood ? likelihood_peak_pairs(run.tables, run.connections)
                                                                 : connection_peak_pairs(run);
  if (pairs <= MAX_PEAK_PAIRS) return true;
  return stop_with_error(stop, "the connection rows pair " + std::to_string(pairs) +
                                   " peaks in all, more than the anneal's limit of " +
                                   std::to_string(MAX_PEAK_PAIRS) +
                                   ": leave out peaks that cannot be real, or run orvelle_hy_plan on these tables");
}

bool read_inputs(const ANNEAL_PARAMETERS& a, std::ostream& out, RUN& run, Stop& stop) {
  run.program = Program::anneal;
  run.parameters = a.files;
  run.parameters.group_size = a.n_replicas;
  run.parameters.pool_size = 0;
  return READ_RUN_INPUTS("Fail to open connection file: ", out, run, stop) &&
         CHECK_SINGLE_PREASSIGNMENTS(run.n_residues, run.tables, stop) && check_peak_pairs(run, a.objective, stop);
}

// How many individuals of a result data file the run reads: its complete records, table by table,
// as the shared reader reads them, at most MAX_START_INDIVIDUALS individuals. A record cut short
// or broken, and complete records short of a whole individual, make one more individual, so that
// the shared reader reports them; text after the last complete individual that holds no number
// is not read, as the other programs do not read beyond what they need.
int count_result_individuals(const std::string& file_name, int n_residues, int n_tables) {
  if (n_residues < 1 || n_tables < 1) return 1;
  std::ifstream file;
  if (!open_input_file(file_name, file)) return 1;
  FreeFormatReader reader(file, std::string(trim_blanks(file_name)));
  std::string title(FILE_NAME_LENGTH, ' ');
  if (!reader.read(text_item(title, FILE_NAME_LENGTH), "the title")) return 1;
  std::vector<int> values(static_cast<std::size_t>(n_residues));
  std::vector<ReadItem> items;
  for (int& v : values) items.push_back(integer_item(v));
  long long records = 0;
  const long long most = static_cast<long long>(MAX_START_INDIVIDUALS) * n_tables;
  while (records < most && reader.read(items, "a record")) ++records;
  // A record cut short (the file ends inside it) or broken by a value that is not a number counts
  // too, so that the shared reader reports it as the other programs would.
  if (records < most && reader.assigned() > 0) ++records;
  const long long individuals = (records + n_tables - 1) / n_tables;
  return static_cast<int>(std::clamp<long long>(individuals, 1, MAX_START_INDIVIDUALS));
}

// The starting matrix of every replica: drawn at random from the run's stream, or the best of a
// result file's individuals by the objective, the best to replica 1 (replicas beyond the file's
// count start again from its best).
bool starting_matrices(const ANNEAL_PARAMETERS& a, const ANNEAL_CONTEXT& context, std::ostream& out,
                       std::ostream& err, RUN& run, std::vector<Matrix<int>>& starts, Stop& stop) {
  RUN_PARAMETERS& p = run.parameters;
  std::vector<int> order;
  if (is_random_start(p.initial_data_file_name)) {
    write_line(out, ConsoleLine().text("Initialize the group RANDOMLY"));
    INITIALIZE_RANDOMLY(run.tables, run.n_residues, run.n_tables, p.group_size, run.random, run.collections);
    order.resize(static_cast<std::size_t>(p.group_size));
    std::iota(order.begin(), order.end(), 1);
  } else {
    p.group_size = count_result_individuals(p.initial_data_file_name, run.n_residues, run.n_tables);
    CREATE_RUN_COLLECTIONS(p.group_size, 0, run.n_residues, run.n_tables, run.collections);
    if (!READ_INITIAL_DATA_FILE(run.program, p.initial_data_file_name, run.tables, run.n_residues, run.n_tables,
                                p.group_size, out, run.collections, stop)) {
      return false;
    }
    REPORT_START_CONFLICTS(std::string(trim_blanks(p.initial_data_file_name)), run.tables, run.collections,
                           p.group_size, run.n_residues, run.n_tables, err);
    std::vector<double> figure(static_cast<std::size_t>(p.group_size) + 1);
    for (int g = 1; g <= p.group_size; ++g) {
      OBJECTIVE_VALUE value;
      OBJECTIVE_FULL(context.objective, run.collections.GROUP(g).peaks, value);
      figure[static_cast<std::size_t>(g)] = OBJECTIVE_FIGURE(context.objective, value);
    }
    order.resize(static_cast<std::size_t>(p.group_size));
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
      return figure[static_cast<std::size_t>(x)] > figure[static_cast<std::size_t>(y)];
    });
  }
  starts.clear();
  for (int k = 0; k < a.n_replicas; ++k) {
    starts.push_back(run.collections.GROUP(order[static_cast<std::size_t>(k) % order.size()]).peaks);
  }
  return true;
}

// A likelihood in nats as the final table and the range line write it.
std::string likelihood_text(double nats, int width) {
  char text[48];
  std::snprintf(text, sizeof text, "%*.3f", width, nats);
  return text;
}

void report_starts(const ANNEAL_CONTEXT& context, const std::vector<Matrix<int>>& starts, std::ostream& out) {
  Array<ASSIGNMENT> group(static_cast<int>(starts.size()));
  double lowest = 0.0, highest = 0.0;
  for (int k = 1; k <= group.size(); ++k) {
    ASSIGNMENT& a = group(k);
    a.peaks = starts[static_cast<std::size_t>(k - 1)];
    OBJECTIVE_VALUE value;
    OBJECTIVE_FULL(context.objective, a.peaks, value);
    a.counts = value.counts;
    const double nats = likelihood_nats(value);
    lowest = k == 1 ? nats : std::min(lowest, nats);
    highest = k == 1 ? nats : std::max(highest, nats);
  }
  write_line(out, ConsoleLine().text("After initialization: "));
  RANGE_REPORT(out, group, group.size());
  if (context.objective.kind == ObjectiveKind::likelihood) {
    write_line(out, ConsoleLine()
                        .text("likelihood range: [")
                        .text(likelihood_text(lowest, 0))
                        .text(" , ")
                        .text(likelihood_text(highest, 0))
                        .text(" ]"));
  }
}

// The final assignments, best first, become the group that the final table, the result data
// file and the table files show; each gets its Pareto order among them (by Ng, Nu, -Nb and the
// objective's figure). `figures` receives the figures in the same order.
void store_final_assignments(const OBJECTIVE& objective, const FINAL_SET& finals, RUN& run,
                             std::vector<double>& figures) {
  const std::vector<const FINAL_ENTRY*> ranked = ranked_entries(finals);
  const int m = static_cast<int>(ranked.size());
  run.parameters.group_size = m;
  CREATE_RUN_COLLECTIONS(m, 0, run.n_residues, run.n_tables, run.collections);
  Matrix<float> objectives(m, 4);
  figures.clear();
  for (int i = 1; i <= m; ++i) {
    const FINAL_ENTRY& entry = *ranked[static_cast<std::size_t>(i - 1)];
    ASSIGNMENT& a = run.collections.GROUP(i);
    a.peaks = entry.peaks;
    OBJECTIVE_VALUE value = entry.value;
    OBJECTIVE_COUNTS(objective, entry.peaks, value);
    a.counts = value.counts;
    set_objective_row(objectives, i, anneal_final_row(a.counts, entry.figure));
    figures.push_back(entry.figure);
  }
  ORDER_OF_FRONTS(PARETO(objectives, 4, m), run.collections.pareto_order);
}

// The end of a likelihood run: as FINISH_RUN, with the likelihood in the final table.
int finish_likelihood_run(std::ostream& out, std::ostream& err, RUN& run, const std::vector<double>& likelihoods) {
  std::vector<std::string> texts;
  for (const double nats : likelihoods) texts.push_back(likelihood_text(nats, 18));
  FINAL_TABLE(out, run.collections, run.parameters.group_size, "likelihood", texts);
  return END_RUN(out, err, run);
}

// The confidence sampling: the likelihood at temperature 1 (the posterior), the score at the
// end temperature. Its stream follows from the run's seed as the replicas' streams do, after
// theirs, so a run in sweeps stays the same whatever the number of threads.
anneal::SamplingSettings sampling_settings(const ANNEAL_PARAMETERS& a, std::uint32_t seed) {
  anneal::SamplingSettings settings;
  settings.n_sweeps = a.confidence_sweeps;
  settings.temperature = a.objective == ObjectiveKind::likelihood ? 1.0 : static_cast<double>(a.end_temperature);
  settings.seed = replica_stream_seed(seed, a.n_replicas + 1);
  return settings;
}

// Samples from the coldest replica's final assignment and prints the line saying so.
anneal::PlacementCounts run_sampling(const ANNEAL_CONTEXT& context, const anneal::SamplingSettings& settings,
                                     const Matrix<int>& start, std::ostream& out) {
  const auto begin = std::chrono::steady_clock::now();
  anneal::PlacementCounts counts = anneal::sample_placements(context, start, settings);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  char time[32];
  std::snprintf(time, sizeof time, " time: %.2f s", seconds);
  write_line(out, ConsoleLine()
                      .text("Confidence sampling:")
                      .integer(settings.n_sweeps)
                      .text(" sweeps at temperature:")
                      .real(static_cast<float>(settings.temperature))
                      .text(time));
  return counts;
}

// Writes the confidence file of the best final assignment beside the result data file.
int write_confidence_file(const anneal::PlacementCounts& counts, const anneal::SamplingSettings& settings,
                          const ANNEAL_PARAMETERS& a, const RUN& run, std::ostream& err) {
  const anneal::Confidence confidence = anneal::make_confidence(counts, run.collections.GROUP(1).peaks, settings,
                                                                a.objective == ObjectiveKind::likelihood);
  const std::string name = anneal::confidence_file_name(std::string(trim_blanks(run.parameters.output_data_file_name)));
  std::string error;
  if (!write_file_whole(name, anneal::format_confidence(confidence), error)) {
    err << "orvelle: " << error << '\n';
    return EXIT_OUTPUT_ERROR;
  }
  return EXIT_NORMAL;
}

}  // namespace

namespace {

int run_anneal(std::istream& console, std::ostream& out, std::ostream& err) {
  ANNEAL_PARAMETERS a;
  RUN run;
  Stop stop;
  if (!READ_ANNEAL_CONTROL_FILE(console, out, a, stop) || !CHECK_ANNEAL_PARAMETERS(a, stop) ||
      !CHECK_OUTPUT_NAMES(a.files, a.n_final, stop) ||
      !read_inputs(a, out, run, stop) || !CHECK_TYPE_COLUMNS(a, run.tables, stop)) {
    return finish_stop(stop, out, err);
  }
  ANNEAL_CONTEXT context;
  context.tables = &run.tables;
  context.n_residues = run.n_residues;
  context.n_tables = run.n_tables;
  context.objective = a.objective == ObjectiveKind::likelihood
                          ? make_likelihood_objective(run.tables, run.connections, run.sequence, run.n_residues,
                                                      run.n_tables, likelihood_settings(a))
                          : make_score_objective(run.tables, run.connections, run.n_residues, run.n_tables);
  BUILD_LINK_TABLES(run.tables, run.connections, run.n_residues, run.n_tables, context.links);
  if (context.objective.kind == ObjectiveKind::likelihood) {
    out << occurrence_line(context.objective.likelihood.occurrence) << '\n';
  }

  std::vector<Matrix<int>> starts;
  if (!READ_SEED(console, out, run.seed, run.random, stop) || !starting_matrices(a, context, out, err, run, starts, stop)) {
    return finish_stop(stop, out, err);
  }
  run.start_time = ITIME();
  write_clock_line(out, "Begin the annealing at: ", run.start_time);
  write_separator(out);
  report_starts(context, starts, out);
  write_separator(out);

  SEARCH_SETTINGS settings;
  settings.run_time = a.run_time;
  settings.n_sweeps = a.n_sweeps;
  settings.start_temperature = a.start_temperature;
  settings.end_temperature = a.end_temperature;
  settings.n_replicas = a.n_replicas;
  settings.n_threads = a.n_threads;
  settings.n_final = a.n_final;
  const std::uint32_t seed = seed_magnitude(run.seed);
  const SearchOutcome outcome = run_replica_search(context, settings, seed, starts, out);
  const bool sampling = a.confidence_sweeps > 0 && run.n_residues > 0 && run.n_tables > 0;
  const anneal::SamplingSettings sampling_plan = sampling_settings(a, seed);
  anneal::PlacementCounts placements;
  if (sampling) placements = run_sampling(context, sampling_plan, outcome.coldest_peaks, out);
  std::vector<double> figures;
  store_final_assignments(context.objective, outcome.finals, run, figures);
  const int status = context.objective.kind == ObjectiveKind::likelihood
                         ? finish_likelihood_run(out, err, run, figures)
                         : FINISH_RUN(out, err, run);
  if (status != EXIT_NORMAL || !sampling || run.parameters.group_size < 1) return status;
  return write_confidence_file(placements, sampling_plan, a, run, err);
}

}  // namespace

int RUN_ANNEAL(std::istream& console, std::ostream& out, std::ostream& err) {
  return RUN_GUARDED(out, err, [&] { return run_anneal(console, out, err); });
}

}  // namespace orvelle
