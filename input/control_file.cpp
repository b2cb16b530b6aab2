/*
 * Asks at the console for a control file name, opens that file, tests its title, reads names and
 * numbers into RUN_PARAMETERS and echoes them. READ_CONTROL_FILE drives these steps in file order,
 * and one ControlFileReader makes the reads, so its place in the stream decides which item comes
 * next. A step that fails fills the shared Stop and returns false, which its callers hand straight
 * up. CHECK_RUN_PARAMETERS stands apart and needs parameters that have already been read.
 */
#include "input/control_file.hpp"

#include <fstream>
#include <istream>
#include <ostream>
#include <utility>

#include "common/console_line.hpp"
#include "common/free_format_reader.hpp"
#include "common/input_file.hpp"
#include "common/text.hpp"
#include "input/limits.hpp"

namespace orvelle {

namespace {

// Both halves of the echo share this line: WRITE_FILE_NAMES_ECHO opens with it and write_echo
// closes with it.
const char* const LONG_RULE = "*********************************************************";

// Both views point at string literals, so they stay valid after texts_of returns.
struct ProgramTexts {
  std::string_view title;
  std::string_view wrong_title;
};

// Only the hybrid value is told apart; any other value gets the ORVELLE_PLAN texts.
ProgramTexts texts_of(Program program) {
  if (program == Program::hybrid) {
    return {"ORVELLE_HY_PLAN", "The title of the input file does not begin with\"ORVELLE_HY_PLAN\", please check."};
  }
  return {"ORVELLE_PLAN", "The title of the input file does not begin with\"ORVELLE_PLAN\", please check."};
}

// The order of the reads is the layout of the file: moving one shifts every value after it. A
// failure leaves `p` filled up to the item that failed.
bool read_parameters(Program program, ControlFileReader& file, RUN_PARAMETERS& p) {
  if (!READ_FILE_NAMES(file, p)) return false;
  const bool hybrid = program == Program::hybrid;
  if (!file.skip_line("the parameters' heading")) return false;
  // The || chain ends at the first failing read, so no later item is taken from the wrong line.
  // The Monte Carlo count has a line in the hybrid layout only; for the other program the next
  // line is already n_free_steps.
  if (!file.count(p.group_size, "group_size", MAX_GROUP_SIZE) ||
      !file.count(p.pool_size, "pool_size", MAX_GROUP_SIZE) || !file.count(p.n_steps, "n_steps", MAX_STEPS) ||
      !file.count(p.n_nsga_attempts, hybrid ? "n_nsga_attempts" : "number of attempts", MAX_STEPS) ||
      (hybrid && !file.count(p.n_mc_attempts, "n_mc_attempts", MAX_STEPS)) ||
      !file.count(p.n_free_steps, "n_free_steps", MAX_STEPS) ||
      !file.value(p.mutation_rate, "mutation_rate") || !file.value(p.add_mutation_rate, "add_mutation_rate") ||
      !file.value(p.crossover_rate, "crossover_rate") || !file.value(p.null_probability, "null_probability")) {
    return false;
  }
  // Eight values, the four minima first and then the four maxima, not in pairs as the echo shows
  // them. Item names count from 1, so a failure at k = 0 is reported as w_min(1).
  if (hybrid) {
    for (int k = 0; k < 4; ++k) {
      if (!file.value(p.w_min[static_cast<std::size_t>(k)], "w_min(" + std::to_string(k + 1) + ")")) return false;
    }
    for (int k = 0; k < 4; ++k) {
      if (!file.value(p.w_max[static_cast<std::size_t>(k)], "w_max(" + std::to_string(k + 1) + ")")) return false;
    }
  }
  return true;
}

// Runs after the last read has succeeded, so a control file that fails part way is not echoed at
// all.
void write_echo(Program program, const RUN_PARAMETERS& p, std::ostream& out) {
  WRITE_FILE_NAMES_ECHO(p, out);
  write_line(out, ConsoleLine().text("group size is: ").integer(p.group_size));
  write_line(out, ConsoleLine().text("gene pool size is: ").integer(p.pool_size));
  write_line(out, ConsoleLine().text("number of steps is: ").integer(p.n_steps));
  if (program == Program::hybrid) {
    write_line(out, ConsoleLine().text("number of NSGA-II attempts is: ").integer(p.n_nsga_attempts));
    write_line(out, ConsoleLine().text("number of Monte-carlo attempts is: ").integer(p.n_mc_attempts));
  } else {
    write_line(out, ConsoleLine().text("number of attempts is: ").integer(p.n_nsga_attempts));
  }
  write_line(out, ConsoleLine().text("number of free steps is: ").integer(p.n_free_steps));
  write_line(out, ConsoleLine().text("mutation rate is: ").real(p.mutation_rate));
  write_line(out, ConsoleLine().text("additional mutation rate is: ").real(p.add_mutation_rate));
  write_line(out, ConsoleLine().text("crossover rate is: ").real(p.crossover_rate));
  write_line(out, ConsoleLine().text("null probability is: ").real(p.null_probability));
  if (program == Program::hybrid) {
    for (std::size_t k = 0; k < 4; ++k) {
      write_line(out, ConsoleLine()
                          .text("minimum and maximum values of w" + std::to_string(k + 1) + " is: [")
                          .real(p.w_min[k])
                          .text(",")
                          .real(p.w_max[k])
                          .text("]"));
    }
  }
  write_line(out, ConsoleLine().text(LONG_RULE));
}

bool read_console_line(std::istream& console, std::string& line, Stop& stop) {
  FreeFormatReader reader(console, "standard input");
  if (reader.read_line(line, "the control file name")) return true;
  // An input that ends here gets a message of its own; other failures are described by the reader.
  if (reader.failure().end_of_file) {
    return read_error(stop, "standard input: the input ends where the control file name was expected");
  }
  return read_error(stop, reader);
}

}  // namespace

std::string word_of_line(const std::string& line) {
  // The cut to 128 comes before the leading blanks are dropped, so those blanks count: ten of them
  // leave at most 118 characters for the name.
  std::string field = fit_text(line, FILE_NAME_LENGTH);
  const std::size_t first = field.find_first_not_of(' ');
  field = first == std::string::npos ? std::string() : field.substr(first);
  const std::size_t blank = field.find(' ');
  // For "  ab.txt note" the field now starts at "ab.txt", the blank is found at 6 and "ab.txt" is
  // padded again. Without a blank the whole field is the word. A blank line gives 128 blanks and
  // is not an error here.
  return fit_text(blank == std::string::npos ? field : field.substr(0, blank), FILE_NAME_LENGTH);
}

// `stop` is kept by reference and written by any failing read, so it must outlive the reader.
ControlFileReader::ControlFileReader(std::istream& in, std::string name, Stop& stop)
    : reader_(in, std::move(name)), stop_(stop) {}

bool ControlFileReader::skip_line(std::string_view what) {
  std::string line;
  return reader_.read_line(line, what) || read_error(stop_, reader_);
}

bool ControlFileReader::word(std::string& name, std::string_view what) {
  std::string line;
  if (!reader_.read_line(line, what)) return read_error(stop_, reader_);
  name = word_of_line(line);
  return true;
}

bool ControlFileReader::value_item(const ReadItem& item, std::string_view what) {
  if (!reader_.read(item, what)) return read_error(stop_, reader_);
  // A read can succeed without assigning anything, when the item is a null value. Without this
  // test the target would keep its old content, and a count left at its default 0 would pass the
  // range check unnoticed.
  if (reader_.assigned() == 0) {
    return read_error(stop_, reader_.source_name() + ", line " + std::to_string(reader_.line_number()) +
                                 ": no value given for " + std::string(what));
  }
  return true;
}

bool ControlFileReader::value(int& target, std::string_view what) { return value_item(integer_item(target), what); }
bool ControlFileReader::value(float& target, std::string_view what) { return value_item(real_item(target), what); }
bool ControlFileReader::count(int& target, std::string_view what, int limit) {
  // The range is tested only after a successful read, while the reader still stands at the line
  // that the message names. With a limit of 10000, a value of 10000 passes and 10001 stops the
  // run.
  return value(target, what) && check_count(stop_, reader_, what, target, limit);
}
bool ControlFileReader::value(std::string& target, std::string_view what) {
  return value_item(text_item(target, FILE_NAME_LENGTH), what);
}

bool READ_FILE_NAMES(ControlFileReader& file, RUN_PARAMETERS& p) {
  if (!file.word(p.sequence_file_name, "sequence file name")) return false;
  if (!file.count(p.n_tables, "number of tables", MAX_TABLES)) return false;
  // The names are added as they are read: a wrong, very large count then ends at the end of the
  // file with a read error instead of reserving room for names that are not there.
  p.spectrum_file_names.clear();
  // n_tables decides how many lines belong to the spectra: with 2, the two next lines are spectrum
  // names and the third is the connection table. With 0 the loop reads nothing.
  for (int k = 1; k <= p.n_tables; ++k) {
    std::string name;
    if (!file.word(name, "file name of spectrum " + std::to_string(k))) return false;
    p.spectrum_file_names.push_back(std::move(name));
  }
  return file.word(p.connection_file_name, "connection table file name") &&
         file.word(p.initial_data_file_name, "initial data file name") &&
         file.word(p.output_data_file_name, "output data file name") &&
         file.word(p.output_tables_file_name, "output tables file name");
}

bool OPEN_CONTROL_FILE(std::istream& console, std::ostream& out, std::string& control_file_name, std::ifstream& file,
                       Stop& stop) {
  write_line(out, ConsoleLine().text("Enter control file name:"));
  // The prompt has no read tied to it, so it is flushed to be visible before the program waits for
  // the answer.
  out.flush();
  std::string answer;
  if (!read_console_line(console, answer, stop)) return false;
  // Blanks inside the answer are kept, unlike in the names read from the file, which end at the
  // first blank.
  control_file_name = fit_text(answer, FILE_NAME_LENGTH);
  // Existence is tested apart from opening, so that a missing file and one that is there but
  // cannot be opened give different messages.
  if (!file_exists(control_file_name)) {
    return stop_with(stop, ConsoleLine().text("Cannot find file: ").text(control_file_name));
  }
  if (!open_input_file(control_file_name, file)) {
    return stop_with_error(stop, "cannot open the control file " + std::string(trim_blanks(control_file_name)));
  }
  return true;
}

bool CHECK_CONTROL_TITLE(ControlFileReader& control, std::string_view title_word, std::string_view wrong_title,
                         Stop& stop) {
  std::string title;
  if (!control.value(title, "title")) return false;
  const std::size_t first = title.find_first_not_of(' ');
  title = first == std::string::npos ? std::string() : title.substr(first);
  // Only as many characters as the title word has are compared, so text after it is allowed.
  // "ORVELLE_HY_PLAN" cut to 12 is "ORVELLE_HY_P", which differs from "ORVELLE_PLAN", so the pure
  // program refuses a hybrid file.
  if (fit_text(title, static_cast<int>(title_word.size())) != title_word) {
    return stop_with(stop, ConsoleLine().text(std::string(wrong_title)));
  }
  return control.skip_line("the line after the title");
}

bool READ_CONTROL_FILE(Program program, std::istream& console, std::ostream& out, RUN_PARAMETERS& parameters,
                       Stop& stop) {
  const ProgramTexts texts = texts_of(program);
  std::string control_file_name;
  std::ifstream file;
  if (!OPEN_CONTROL_FILE(console, out, control_file_name, file, stop)) return false;
  // The trimmed name is the one shown in read errors; the padded one goes into the parameters
  // below.
  ControlFileReader control(file, std::string(trim_blanks(control_file_name)), stop);
  if (!CHECK_CONTROL_TITLE(control, texts.title, texts.wrong_title, stop)) return false;
  if (!read_parameters(program, control, parameters)) return false;
  // The reader works on this stream, so it may be closed only after the last item has been read.
  file.close();
  parameters.control_file_name = control_file_name;
  write_echo(program, parameters, out);
  return true;
}

bool CHECK_RUN_PARAMETERS(const RUN_PARAMETERS& p, Stop& stop) {
  // Applies even when no attempt will be made. Equal sizes pass; a group of 10 with a pool of 20
  // stops.
  if (p.group_size < p.pool_size) return stop_with(stop, ConsoleLine().text("wrong setting for pool_size!"));
  // The remaining rules matter only if at least one NSGA-II attempt takes place. With n_steps 0, a
  // pool of 0 and rates of 0 are accepted.
  const bool makes_nsga_attempts = p.n_steps >= 1 && p.n_nsga_attempts >= 1 && p.group_size >= 1;
  if (!makes_nsga_attempts) return true;
  if (p.pool_size < 1) {
    return stop_with_error(stop, "pool_size is " + std::to_string(p.pool_size) +
                                     ": the NSGA-II attempts need a gene pool of at least 1");
  }
  // One positive rate is enough: 0, 0 and 0.7 pass.
  if (p.mutation_rate <= 0.0f && p.add_mutation_rate <= 0.0f && p.crossover_rate <= 0.0f) {
    return stop_with_error(stop,
                           "mutation rate, additional mutation rate and crossover rate are all 0 or below: "
                           "the NSGA-II attempts could never make a new individual");
  }
  return true;
}

void WRITE_FILE_NAMES_ECHO(const RUN_PARAMETERS& p, std::ostream& out) {
  // Names are stored padded to 128 characters; the padding is removed for display only.
  auto name = [](const std::string& text) { return trim_trailing(text); };
  write_line(out, ConsoleLine().text(LONG_RULE));
  write_line(out, ConsoleLine().text("Check the following input: "));
  write_line(out, ConsoleLine().text("Sequence file name is: ").text(name(p.sequence_file_name)));
  write_line(out, ConsoleLine().text("Number of tables (spectra) is: ").integer(p.n_tables));
  // Needs at least n_tables entries in spectrum_file_names, as READ_FILE_NAMES leaves them.
  // Spectrum k is at index k - 1.
  for (int k = 1; k <= p.n_tables; ++k) {
    write_line(out, ConsoleLine()
                        .text("Spectrum ")
                        .integer(k)
                        .text(" file name is: ")
                        .text(name(p.spectrum_file_names[static_cast<std::size_t>(k - 1)])));
  }
  write_line(out, ConsoleLine().text("Connection table file name is: ").text(name(p.connection_file_name)));
  write_line(out, ConsoleLine().text("Initial data file name is: ").text(name(p.initial_data_file_name)));
  write_line(out, ConsoleLine().text("Output file (data) name is: ").text(name(p.output_data_file_name)));
  write_line(out, ConsoleLine().text("Output file (tables) name is: ").text(name(p.output_tables_file_name)));
  write_line(out, ConsoleLine().text("*******"));
  write_line(out, ConsoleLine().text("Input Parameter: "));
}

}  // namespace orvelle
