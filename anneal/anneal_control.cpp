/*
 * Turns the control file into an ANNEAL_PARAMETERS, echoes it and decides whether the values can
 * be run. Values are read strictly in file order, since the table count in the file-name block
 * sets how many column pairs are read later. Reading judges almost nothing: the echo is written
 * first, and CHECK_ANNEAL_PARAMETERS then refuses bad values, so the user sees what was read.
 * CHECK_TYPE_COLUMNS has to wait until the tables are loaded. A failing step returns false at
 * once, so one problem is reported per run.
 */
#include "anneal/anneal_control.hpp"

#include <cmath>
#include <fstream>
#include <istream>
#include <ostream>
#include <utility>

#include "common/console_line.hpp"
#include "common/input_file.hpp"
#include "common/text.hpp"
#include "input/control_file.hpp"

namespace orvelle {

namespace {

const char* const LONG_RULE = "*********************************************************";
constexpr std::string_view TITLE = "ORVELLE_ANNEAL";
constexpr float MAX_TYPE_WEIGHT = 100.0f;

constexpr std::string_view SCORE_WORD = "score";
constexpr std::string_view LIKELIHOOD_WORD = "likelihood";

// Whether anything but blanks and line ends is left in the file; the read position stays.
bool has_more_text(std::istream& in) {
  // A stream that has already hit its end or failed has nothing to offer. Returning here also
  // keeps the clear() below from wiping out an earlier failure.
  if (!in.good()) return false;
  const std::istream::pos_type position = in.tellg();
  in >> std::ws;
  // Skipping blanks up to the end of the file sets the end flag, so good() is already false when
  // only blanks were left.
  const bool more = in.good() && in.peek() != std::istream::traits_type::eof();
  // The end flag set by the look-ahead must go before the position is restored, or later reads
  // would fail.
  in.clear();
  in.seekg(position);
  return more;
}

// The objective and, for the likelihood, its weight and the CA and CB columns of every table.
// A file that ends before the objective uses the score.
bool read_objective(ControlFileReader& file, std::istream& in, ANNEAL_PARAMETERS& p) {
  // The defaults are set before looking for the line, so a file that stops here leaves a complete
  // score setup.
  p.objective_word = std::string(SCORE_WORD);
  p.objective = ObjectiveKind::score;
  if (!has_more_text(in)) return true;
  std::string word;
  if (!file.value(word, "objective")) return false;
  p.objective_word = std::string(trim_blanks(word));
  // Any other word, even a misspelt one, passes with the kind still at score. The word itself is
  // kept, and CHECK_ANNEAL_PARAMETERS refuses it by its text.
  if (p.objective_word != LIKELIHOOD_WORD) return true;
  p.objective = ObjectiveKind::likelihood;
  if (!file.value(p.type_weight, "residue-type weight")) return false;
  p.ca_column.clear();
  p.cb_column.clear();
  // The values come as pairs, table by table: with 2 tables the order is CA 1, CB 1, CA 2, CB 2.
  // Both lists grow together, and the checks rely on their equal length when they index cb_column
  // by the size of ca_column.
  for (int t = 1; t <= p.files.n_tables; ++t) {
    int ca = 0, cb = 0;
    if (!file.value(ca, "CA column of table " + std::to_string(t)) ||
        !file.value(cb, "CB column of table " + std::to_string(t))) {
      return false;
    }
    p.ca_column.push_back(ca);
    p.cb_column.push_back(cb);
  }
  return true;
}

// The optional line after the objective block: the sweeps of the confidence sampling.
bool read_confidence_sweeps(ControlFileReader& file, std::istream& in, ANNEAL_PARAMETERS& p) {
  // The flag is kept apart from the value because a file may state the default number itself: a
  // written 32000 is echoed, an assumed 32000 is not.
  p.confidence_sweeps = kDefaultConfidenceSweeps;
  p.confidence_sweeps_given = false;
  if (!has_more_text(in)) return true;
  p.confidence_sweeps_given = true;
  return file.value(p.confidence_sweeps, "number of confidence sweeps");
}

// The && chain is the file's layout: each call consumes its line and the first failure ends the
// reading. Moving a term changes the format, and READ_FILE_NAMES must stay ahead of
// read_objective, which needs n_tables.
bool read_parameters(ControlFileReader& file, std::istream& in, ANNEAL_PARAMETERS& p) {
  return READ_FILE_NAMES(file, p.files) && file.skip_line("the parameters' heading") &&
         file.value(p.run_time, "run time in seconds") && file.value(p.n_sweeps, "number of sweeps") &&
         file.value(p.start_temperature, "start temperature") && file.value(p.end_temperature, "end temperature") &&
         file.value(p.n_replicas, "number of replicas") && file.value(p.n_threads, "number of threads") &&
         file.value(p.n_final, "number of final assignments") && read_objective(file, in, p) &&
         read_confidence_sweeps(file, in, p);
}

void write_echo(const ANNEAL_PARAMETERS& a, std::ostream& out) {
  WRITE_FILE_NAMES_ECHO(a.files, out);
  write_line(out, ConsoleLine().text("run time in seconds is: ").real(a.run_time));
  write_line(out, ConsoleLine().text("number of sweeps is: ").integer(a.n_sweeps));
  write_line(out, ConsoleLine().text("start temperature is: ").real(a.start_temperature));
  write_line(out, ConsoleLine().text("end temperature is: ").real(a.end_temperature));
  write_line(out, ConsoleLine().text("number of replicas is: ").integer(a.n_replicas));
  write_line(out, ConsoleLine().text("number of threads is: ").integer(a.n_threads));
  write_line(out, ConsoleLine().text("number of final assignments is: ").integer(a.n_final));
  write_line(out, ConsoleLine().text("objective is: ").text(a.objective_word));
  if (a.objective == ObjectiveKind::likelihood) {
    write_line(out, ConsoleLine().text("residue-type weight is: ").real(a.type_weight));
    // The lists start at index 0 and table numbers at 1, so index 0 is printed as table 1.
    for (std::size_t t = 0; t < a.ca_column.size(); ++t) {
      write_line(out, ConsoleLine()
                          .text("CA and CB columns of table ")
                          .integer(static_cast<long long>(t) + 1)
                          .text(" are: ")
                          .integer(a.ca_column[t])
                          .integer(a.cb_column[t]));
    }
  }
  if (a.confidence_sweeps_given) {
    write_line(out, ConsoleLine().text("number of confidence sweeps is: ").integer(a.confidence_sweeps));
  }
  write_line(out, ConsoleLine().text(LONG_RULE));
}

// A real as the echo writes it, with its sign.
std::string real_text(float value) {
  std::string text = console_real_digits(value);
  // signbit is also true for negative zero, which the second test leaves without a minus.
  if (std::signbit(value) && value != 0.0f) text.insert(text.begin(), '-');
  return text;
}

}  // namespace

// The title is checked before any parameter is read, so a control file for another program is
// refused by its title rather than by some odd value. read_parameters gets both the reader and the
// stream beneath it: values come through the reader, while the look-ahead for the optional lines
// works on the stream. The echo appears only after a complete read.
bool READ_ANNEAL_CONTROL_FILE(std::istream& console, std::ostream& out, ANNEAL_PARAMETERS& parameters, Stop& stop) {
  std::string control_file_name;
  std::ifstream file;
  if (!OPEN_CONTROL_FILE(console, out, control_file_name, file, stop)) return false;
  ControlFileReader control(file, std::string(trim_blanks(control_file_name)), stop);
  if (!CHECK_CONTROL_TITLE(control, TITLE,
                           "The title of the input file does not begin with\"ORVELLE_ANNEAL\", please check.", stop)) {
    return false;
  }
  if (!read_parameters(control, file, parameters)) return false;
  file.close();
  write_echo(parameters, out);
  return true;
}

bool CHECK_ANNEAL_PARAMETERS(const ANNEAL_PARAMETERS& p, Stop& stop) {
  // Written as !(x > 0) so that a value that is not a number is refused too.
  if (!(p.run_time >= 0.0f)) {
    return stop_with_error(stop, "the run time is " + real_text(p.run_time) + " seconds: it cannot be negative");
  }
  if (p.n_sweeps < 0) {
    return stop_with_error(stop, "the number of sweeps is " + std::to_string(p.n_sweeps) + ": it cannot be negative");
  }
  // Negative values are gone by now, so this test and the next leave exactly one positive measure:
  // 60 seconds with 0 sweeps passes, 0 with 5000 passes, 60 with 5000 is refused.
  if (p.run_time == 0.0f && p.n_sweeps == 0) {
    return stop_with_error(stop, "the run time and the number of sweeps are both 0: give one of them");
  }
  if (p.run_time > 0.0f && p.n_sweeps > 0) {
    return stop_with_error(stop, "both a run time and a number of sweeps are given: give one of them, the other 0");
  }
  if (!(p.start_temperature > 0.0f)) {
    return stop_with_error(stop, "the start temperature is " + real_text(p.start_temperature) +
                                     ": it must be above 0");
  }
  if (!(p.end_temperature > 0.0f)) {
    return stop_with_error(stop, "the end temperature is " + real_text(p.end_temperature) + ": it must be above 0");
  }
  // Both temperatures are known to be positive numbers here, so a plain comparison is enough.
  // Equal temperatures are allowed.
  if (p.end_temperature > p.start_temperature) {
    return stop_with_error(stop, "the end temperature " + real_text(p.end_temperature) +
                                     " is above the start temperature " + real_text(p.start_temperature));
  }
  if (p.n_replicas < 1) {
    return stop_with_error(stop, "the number of replicas is " + std::to_string(p.n_replicas) +
                                     ": at least 1 is needed");
  }
  if (p.n_threads < 1) {
    return stop_with_error(stop, "the number of threads is " + std::to_string(p.n_threads) +
                                     ": at least 1 is needed");
  }
  if (p.n_final < 1) {
    return stop_with_error(stop, "the number of final assignments is " + std::to_string(p.n_final) +
                                     ": at least 1 is needed");
  }
  // The word is tested rather than the kind, because an unknown word left the kind at score.
  if (p.objective_word != SCORE_WORD && p.objective_word != LIKELIHOOD_WORD) {
    return stop_with_error(stop, "the objective is \"" + p.objective_word + "\": give score or likelihood");
  }
  if (p.confidence_sweeps < 0) {
    return stop_with_error(stop, "the number of confidence sweeps is " + std::to_string(p.confidence_sweeps) +
                                     ": it cannot be negative (0 turns the sampling off)");
  }
  if (p.objective == ObjectiveKind::likelihood) {
    // Both bounds sit inside the negation, so a value that is not a number fails here as well.
    if (!(p.type_weight >= 0.0f && p.type_weight <= MAX_TYPE_WEIGHT)) {
      return stop_with_error(stop, "the residue-type weight is " + real_text(p.type_weight) +
                                       ": it must lie between 0 and 100");
    }
    for (std::size_t t = 0; t < p.ca_column.size(); ++t) {
      // Only negative columns are refused; 0 means the table has no such column. The upper limit
      // depends on the table and is left to CHECK_TYPE_COLUMNS.
      for (const auto& [name, column] : {std::pair{"CA", p.ca_column[t]}, std::pair{"CB", p.cb_column[t]}}) {
        if (column < 0) {
          return stop_with_error(stop, std::string("the ") + name + " column of table " + std::to_string(t + 1) +
                                           " is " + std::to_string(column) + ": it cannot be negative");
        }
      }
      // CA 3 with CB 3 is refused, but 0 with 0 passes, since a table may have neither.
      if (p.ca_column[t] != 0 && p.ca_column[t] == p.cb_column[t]) {
        return stop_with_error(stop, "the CA and CB columns of table " + std::to_string(t + 1) + " are both " +
                                         std::to_string(p.ca_column[t]));
      }
    }
  }
  return true;
}

// Checks only the upper limit and relies on CHECK_ANNEAL_PARAMETERS having refused negative
// columns. The score uses no type columns, so it passes at once.
bool CHECK_TYPE_COLUMNS(const ANNEAL_PARAMETERS& p, const Array<SPECTRUM_TABLE>& tables, Stop& stop) {
  if (p.objective != ObjectiveKind::likelihood) return true;
  // Stopping at the shorter of the two lists keeps both lookups in range.
  for (int t = 1; t <= tables.size() && t <= static_cast<int>(p.ca_column.size()); ++t) {
    const std::size_t k = static_cast<std::size_t>(t - 1);
    for (const auto& [name, column] : {std::pair{"CA", p.ca_column[k]}, std::pair{"CB", p.cb_column[k]}}) {
      // Columns count from 1, so a table with 3 columns accepts 3 and refuses 4; 0 passes.
      if (column > tables(t).n_columns) {
        return stop_with_error(stop, std::string("the ") + name + " column of table " + std::to_string(t) + " is " +
                                         std::to_string(column) + ", but the table has " +
                                         std::to_string(tables(t).n_columns) + " columns");
      }
    }
  }
  return true;
}

LIKELIHOOD_SETTINGS likelihood_settings(const ANNEAL_PARAMETERS& p) {
  LIKELIHOOD_SETTINGS settings;
  // Widening keeps the float's rounding: a weight given as 0.1 goes on as about 0.1000000015.
  settings.type_weight = static_cast<double>(p.type_weight);
  settings.ca_column = p.ca_column;
  settings.cb_column = p.cb_column;
  return settings;
}

}  // namespace orvelle
