#pragma once
// RUN_PARAMETERS: the file names and numeric parameters of the control file.

#include <array>
#include <string>
#include <vector>

namespace orvelle {

// The three searches share their start-up; these are the places where they differ. The control
// file of orvelle_hy_plan and orvelle_plan is read here, orvelle_anneal's in anneal/.
enum class Program { hybrid, pure, anneal };

struct RUN_PARAMETERS {
  std::string control_file_name;   // as typed at the console
  std::string sequence_file_name;  // every name: 128 characters, blank padded
  int n_tables = 0;
  std::vector<std::string> spectrum_file_names;
  std::string connection_file_name;
  std::string initial_data_file_name;
  std::string output_data_file_name;
  std::string output_tables_file_name;
  int group_size = 0;
  int pool_size = 0;
  int n_steps = 0;
  int n_nsga_attempts = 0;
  int n_mc_attempts = 0;  // hybrid program only
  int n_free_steps = 0;
  float mutation_rate = 0.0f;
  float add_mutation_rate = 0.0f;
  float crossover_rate = 0.0f;
  float null_probability = 0.0f;
  std::array<float, 4> w_min{};  // hybrid program only
  std::array<float, 4> w_max{};  // hybrid program only
};

}  // namespace orvelle
