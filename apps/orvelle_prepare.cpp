// orvelle_prepare: the input set of the assignment programs from peak lists and a sequence.

#include <iostream>

#include <CLI/CLI.hpp>

#include "prepare/run.hpp"

// Collects the options in a PrepareCommand and passes it to run_prepare, whose return value is the
// exit status. The parser demands only --out; pairs such as EXP=FILE reach the command as plain
// text, without a check of their form here.
int main(int argc, char** argv) {
  orvelle::prepare::PrepareCommand command;
  CLI::App app{"orvelle_prepare: groups HSQC and triple-resonance peak lists into spin systems and writes the "
               "input set of orvelle_hy_plan, orvelle_plan and orvelle_anneal"};
  app.set_version_flag("--version", "orvelle_prepare 1.0");
  app.add_option("--sequence", command.sequence_file, "sequence file: FASTA, one-letter text or XEASY .seq (default: the NEF project's)");
  app.add_option("--nef", command.nef_file, "NEF project: its sequence and every spectrum of a known experiment");
  app.add_option("--peaks", command.peaks, "EXP=FILE, one per list (repeatable); EXP: hsqc hncacb cbcaconh hnca hncoca hnco hncaco");
  app.add_option("--format", command.formats, "EXP=FORMAT: sparky, nef, xeasy or nmrpipe (default: by extension, .nef nef, .peaks xeasy, .tab nmrpipe, else sparky)");
  app.add_option("--axes", command.axes, "EXP=H,N,C: the nucleus of every dimension in the file's order (default: from the file or the shift ranges)");
  app.add_option("--tolerance", command.tolerances, "NUCLEUS=PPM: tolerance of H, N or C written to the tables (default: 2 x the measured scatter)");
  app.add_flag("--keep-assignments", command.keep_assignments, "pre-assign spin systems whose peaks carry an assignment (default: off)");
  // capture_default_str puts the value the field holds at this moment into the help text, so a
  // default changed in PrepareCommand shows up there without an edit here.
  app.add_option("--first-number", command.first_number, "number of the first residue of a sequence file without numbers")->capture_default_str();
  app.add_option("--title", command.title, "text after the title word of the control files (default: \"prepared from peak lists\")");
  app.add_option("--seed", command.seed, "seed written to the answer files")->capture_default_str();
  app.add_flag("--force", command.force, "replace an existing non-empty output folder (default: off)");
  app.add_option("--out", command.out, "output folder, written whole or not at all")->required();
  // Parsed by hand instead of with CLI11_PARSE, so that errors carry the program name and end with
  // status 1.
  try {
    // Help and version requests also arrive as exceptions. CLI::Success derives from
    // CLI::ParseError, so its handler must stay first; otherwise --help would be reported as an
    // error.
    app.parse(argc, argv);
  } catch (const CLI::Success& done) {
    return app.exit(done);
  } catch (const CLI::ParseError& error) {
    std::cerr << "orvelle_prepare: " << error.what() << "; see orvelle_prepare --help\n";
    return 1;
  }
  return orvelle::prepare::run_prepare(command, std::cout, std::cerr);
}
