#pragma once
// The largest counts the input files may give. Each is generous for real work; together they
// keep the memory of a run bounded whatever number a file holds. The residue limit is
// MAX_RESIDUES (input/sequence.hpp).

namespace orvelle {

inline constexpr int MAX_TABLES = 64;             // spectra of one run
inline constexpr int MAX_PEAKS = 50000;           // peaks of one spectrum table
inline constexpr int MAX_COLUMNS = 32;            // shift columns of one table
inline constexpr int MAX_CONNECTIONS = 4096;      // rows of the connection table
inline constexpr int MAX_GROUP_SIZE = 10000;      // group_size and pool_size
inline constexpr int MAX_STEPS = 100000000;       // n_steps, n_free_steps and the attempts of a step
inline constexpr int MAX_SWEEPS = 1000000000;     // the anneal's sweeps
inline constexpr int MAX_REPLICAS = 1024;         // the anneal's replicas
inline constexpr int MAX_THREADS = 256;           // the anneal's threads
inline constexpr int MAX_FINAL_ASSIGNMENTS = 10000;  // the anneal's final assignments

}  // namespace orvelle
