// orvelle_export: the consensus of several runs, written as NEF, NMR-STAR and Sparky files, an
// HTML report and, on request, a pinned copy of the set for the next run.
#include <CLI/CLI.hpp>

#include <iostream>

#include "export/export_run.hpp"

// Binds the command line to an ExportOptions, checks what the parser cannot check by itself and
// hands the result to run_export, whose return value is the exit status. The thresholds are bound
// straight to their fields, so an option left out keeps the value ExportOptions starts with.
int main(int argc, char** argv) {
  using orvelle::consensus::Confidence;
  orvelle::exporting::ExportOptions options;
  CLI::App app{"Forms the consensus assignment of one or more runs of a set and writes it as NEF, NMR-STAR and "
               "Sparky files with an HTML report; --pin writes the set anew with the confident residues pre-assigned."};
  app.set_version_flag("--version", std::string("orvelle_export ") + orvelle::exporting::kExportVersion);
  // A control file that does not exist fails here as a parse error. The result files below get no
  // such check from the parser.
  app.add_option("--control", options.control_file, "control file of the set (any of the three programs)")
      ->required()
      ->check(CLI::ExistingFile);
  app.add_option("--results", options.result_files, "result data files of the runs (individual 1 of each counts)")
      ->required();
  app.add_option("--out", options.out_folder, "output folder, written whole or not at all")->required();
  // Held in a local string first, so that an option left out can be told from one given; the same
  // goes for pin.
  std::string spin_systems;
  app.add_option("--spin-systems", spin_systems, "spin-system file (default: spin_systems.txt beside the control file)");
  std::string pin;
  app.add_option("--pin", pin, "write pinned/ with the residues of this class or better pre-assigned")
      ->check(CLI::IsMember({"high", "medium"}));
  app.add_option("--high", options.thresholds.high, "least share of a high-confidence residue")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 1.0));
  app.add_option("--medium", options.thresholds.medium, "least share of a medium-confidence residue")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 1.0));
  app.add_option("--stretch", options.thresholds.high_stretch,
                 "least residues of the stretch of good sequential links a high-confidence residue sits in")
      ->check(CLI::Range(1, 100000));
  app.add_option("--high-run", options.thresholds.high_run,
                 "least consecutive residues at the --run-share a high-confidence residue sits in")
      ->check(CLI::Range(1, 100000));
  app.add_option("--run-share", options.thresholds.run_share, "least share of the residues of such a run")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 1.0));
  app.add_option("--settled", options.thresholds.settled,
                 "least fraction of the residues around a high-confidence residue at the high share")
      ->check(CLI::Range(0.0, 1.0));
  app.add_option("--window", options.thresholds.window, "residues either side that --settled counts")
      ->check(CLI::Range(0, 100000));
  app.add_option("--title", options.title, "title of the report and the NMR-STAR entry");
  // The macro returns from main by itself on --help, --version or a parse error, with the status
  // CLI11 chooses. The lines below run only after a complete parse.
  CLI11_PARSE(app, argc, argv);
  // Each share was range-checked alone, and either may still be a default, so the pair can be
  // compared only now. With --high 0.8, a --medium of 0.9 is refused and one of 0.8 passes.
  if (options.thresholds.medium > options.thresholds.high) {
    std::cerr << "orvelle_export: --medium " << options.thresholds.medium << " lies above --high "
              << options.thresholds.high << "; give a medium threshold no larger than the high one\n";
    return 1;
  }
  if (!spin_systems.empty()) options.spin_system_file = spin_systems;
  // IsMember has let through no other word, so whatever is not high is medium.
  if (!pin.empty()) options.pin = pin == "high" ? Confidence::high : Confidence::medium;
  return orvelle::exporting::run_export(options, std::cout, std::cerr);
}
