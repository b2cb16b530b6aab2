#pragma once
// The NEF 1.1 text of an assignment: meta data, molecular system, the shift list, every input
// spectrum with its peaks labelled, and the consensus confidence in a frame of the program's own
// prefix (`orvelle_`), which other programs keep and ignore.

#include <string>
#include <vector>

#include "consensus/consensus.hpp"
#include "export/assigned_atoms.hpp"
#include "export/star_text.hpp"

namespace orvelle::exporting {

// One input spectrum with the atoms the assignment gives its peaks.
struct LabelledSpectrum {
  const formats::PeakList* list = nullptr;
  const std::vector<PeakAtoms>* atoms = nullptr;
};

inline constexpr const char* kNefShiftListName = "orvelle_consensus";

StarFrame nef_meta_data_frame(const std::string& program_version);
StarFrame nef_molecular_system_frame(const ExportSequence& sequence);
StarFrame nef_shift_list_frame(const ExportSequence& sequence, const std::vector<AtomShift>& shifts);
StarFrame nef_confidence_frame(const ExportSequence& sequence, const consensus::Consensus& consensus);

// A spectrum frame: its dimensions and its peak loop, the shifts taken from the new shift list.
StarFrame nef_spectrum_frame(const LabelledSpectrum& spectrum, const ExportSequence& sequence);

// The `_nef_peak` loop of a spectrum: one row per peak in the list's order, the assigned
// dimensions labelled, the others `.`.
StarLoop nef_peak_loop(const LabelledSpectrum& spectrum, const ExportSequence& sequence);

// The label values of one dimension: chain_code, sequence_code, residue_name, atom_name.
std::vector<std::string> nef_atom_values(const std::optional<AtomRef>& atom, const ExportSequence& sequence);

std::string nef_text(const std::string& data_name, const std::string& program_version, const ExportSequence& sequence,
                     const std::vector<AtomShift>& shifts, const std::vector<LabelledSpectrum>& spectra,
                     const consensus::Consensus& consensus);

}  // namespace orvelle::exporting
