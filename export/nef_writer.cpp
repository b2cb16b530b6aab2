/*
 * Builds the frames of a NEF file as tables of strings and joins their text into one data block.
 * Each builder fills a StarFrame whose loops hold a list of tags and rows of values in the same
 * order; `frame_text` turns it into STAR text, and `nef_text` sets the sequence of frames.
 * `nef_atom_values` supplies the four label columns for both the shift list and the peak loops, so
 * an atom is named alike in both. Values that are not known are written as a dot.
 */
#include "export/nef_writer.hpp"

#include <cctype>

namespace orvelle::exporting {

namespace {

std::string optional_value(const std::optional<double>& value, int decimals) {
  return value ? fixed_decimals(*value, decimals) : ".";
}

std::string axis_code(formats::Nucleus nucleus) {
  switch (nucleus) {
    case formats::Nucleus::H: return "1H";
    case formats::Nucleus::N: return "15N";
    case formats::Nucleus::C: return "13C";
    case formats::Nucleus::unknown: break;
  }
  return ".";
}

// A frame code from a spectrum name: letters, digits and `_` only.
std::string frame_code(const std::string& name) {
  // `my-list 1` becomes `my_list_1`. The cast is needed because `std::isalnum` is undefined for
  // negative character values, which bytes outside ASCII can have. An empty name becomes
  // `spectrum`, also when `nef_text` uses this for the name of the data block.
  std::string code;
  for (char c : name) code += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return code.empty() ? "spectrum" : code;
}

// `i` counts from 0. The single residue is tested first, since it would otherwise pass as a start.
// Three residues give start, middle, end.
std::string linking_of(std::size_t i, std::size_t n) {
  if (n == 1) return "single";
  return i == 0 ? "start" : i + 1 == n ? "end" : "middle";
}

}  // namespace

// Both pointers of `spectrum` must be set: the list is dereferenced here, the atoms in
// `nef_peak_loop` once the list has a peak with a dimension.
StarFrame nef_spectrum_frame(const LabelledSpectrum& spectrum, const ExportSequence& sequence) {
  const formats::PeakList& list = *spectrum.list;
  const std::string code = frame_code(list.name);
  const std::string prefix = "nef_nmr_spectrum_";
  // A name that already has the prefix keeps it once, so a list named after its NEF frame gets the
  // same frame name again, while `hncacb` becomes `nef_nmr_spectrum_hncacb`.
  StarFrame frame{code.rfind(prefix, 0) == 0 ? code : prefix + code, "_nef_nmr_spectrum", {}, {}};
  // The shift list is referred to by its frame name, built here from the same constant as in
  // `nef_shift_list_frame`; the two must stay equal or the reference points nowhere.
  frame.tags = {{"sf_category", "nef_nmr_spectrum"},
                {"sf_framecode", frame.name},
                {"num_dimensions", std::to_string(list.dimensions.size())},
                {"chemical_shift_list", std::string("nef_chemical_shift_list_") + kNefShiftListName},
                {"experiment_classification", "."},
                {"experiment_type", list.experiment}};
  StarLoop dimensions{"_nef_spectrum_dimension", {"dimension_id", "axis_unit", "axis_code"}, {}};
  for (std::size_t d = 0; d < list.dimensions.size(); ++d) {
    dimensions.rows.push_back({std::to_string(d + 1), "ppm", axis_code(list.dimensions[d].nucleus)});
  }
  frame.loops = {dimensions, nef_peak_loop(spectrum, sequence)};
  return frame;
}

std::vector<std::string> nef_atom_values(const std::optional<AtomRef>& atom, const ExportSequence& sequence) {
  if (!atom) return {".", ".", ".", "."};
  // `residue_index` counts from 1 and has to lie within the sequence, as `codes` is read at one
  // less without a check. The number written is that of `number_of`, not the index itself.
  return {sequence.chain, std::to_string(sequence.number_of(atom->residue_index)),
          three_letter_name(sequence.codes[static_cast<std::size_t>(atom->residue_index - 1)]), atom->atom};
}

StarFrame nef_meta_data_frame(const std::string& program_version) {
  return {"nef_nmr_meta_data",
          "_nef_nmr_meta_data",
          {{"sf_category", "nef_nmr_meta_data"},
           {"sf_framecode", "nef_nmr_meta_data"},
           {"format_name", "nmr_exchange_format"},
           {"format_version", "1.1"},
           {"program_name", "orvelle"},
           {"program_version", program_version}},
          {}};
}

StarFrame nef_molecular_system_frame(const ExportSequence& sequence) {
  StarLoop residues{"_nef_sequence",
                    {"index", "chain_code", "sequence_code", "residue_name", "linking", "residue_variant", "cis_peptide"},
                    {}};
  // `index` runs from 1 without gaps, while `sequence_code` follows the numbering of the sequence.
  // The variant and cis-peptide columns stay dots.
  for (std::size_t i = 0; i < sequence.codes.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    residues.rows.push_back({std::to_string(index), sequence.chain, std::to_string(sequence.number_of(index)),
                             three_letter_name(sequence.codes[i]), linking_of(i, sequence.codes.size()), ".", "."});
  }
  return {"nef_molecular_system",
          "_nef_molecular_system",
          {{"sf_category", "nef_molecular_system"}, {"sf_framecode", "nef_molecular_system"}},
          {residues}};
}

StarFrame nef_shift_list_frame(const ExportSequence& sequence, const std::vector<AtomShift>& shifts) {
  const std::string name = std::string("nef_chemical_shift_list_") + kNefShiftListName;
  StarLoop loop{"_nef_chemical_shift",
                {"chain_code", "sequence_code", "residue_name", "atom_name", "value", "value_uncertainty", "element",
                 "isotope_number"},
                {}};
  for (const AtomShift& shift : shifts) {
    std::vector<std::string> row = nef_atom_values(shift.atom, sequence);
    const std::string element = element_of(shift.atom.atom);
    // Hydrogen shifts get three decimals and other elements two, while the uncertainty has three
    // for every element. The four values pushed below continue the label columns and must keep the
    // order of the loop's tags.
    const int decimals = element == "H" ? 3 : 2;
    row.push_back(fixed_decimals(shift.value, decimals));
    row.push_back(optional_value(shift.uncertainty, 3));
    row.push_back(element);
    row.push_back(element == "H" ? "1" : element == "N" ? "15" : "13");
    loop.rows.push_back(row);
  }
  return {name, "_nef_chemical_shift_list", {{"sf_category", "nef_chemical_shift_list"}, {"sf_framecode", name}}, {loop}};
}

StarFrame nef_confidence_frame(const ExportSequence& sequence, const consensus::Consensus& consensus) {
  StarLoop loop{"_orvelle_residue_confidence",
                {"chain_code", "sequence_code", "residue_name", "share", "class", "probability", "stretch"},
                {}};
  for (const consensus::ResidueConsensus& residue : consensus.residues) {
    loop.rows.push_back({sequence.chain, std::to_string(residue.number), three_letter_name(residue.code),
                         fixed_decimals(residue.share, 3), consensus::confidence_name(residue.confidence),
                         fixed_decimals(residue.probability, 3),
                         residue.fragment > 0 ? std::to_string(residue.fragment) : std::string(".")});
  }
  StarLoop sources{"_orvelle_source", {"index", "file"}, {}};
  for (std::size_t i = 0; i < consensus.sources.size(); ++i) {
    sources.rows.push_back({std::to_string(i + 1), consensus.sources[i]});
  }
  return {"orvelle_assignment_confidence",
          "_orvelle_assignment_confidence",
          {{"sf_category", "orvelle_assignment_confidence"},
           {"sf_framecode", "orvelle_assignment_confidence"},
           {"high_threshold", fixed_decimals(consensus.thresholds.high, 3)},
           {"medium_threshold", fixed_decimals(consensus.thresholds.medium, 3)}},
          {sources, loop}};
}

StarLoop nef_peak_loop(const LabelledSpectrum& spectrum, const ExportSequence& sequence) {
  const formats::PeakList& list = *spectrum.list;
  StarLoop loop{"_nef_peak", {"index", "peak_id", "volume", "volume_uncertainty", "height", "height_uncertainty"}, {}};
  // Six columns per dimension follow the six of the peak, so two dimensions make 18 and three make
  // 24. The row code below must push values in the same order: position, uncertainty, then the
  // four label values. Tag suffixes count from 1.
  for (std::size_t d = 1; d <= list.dimensions.size(); ++d) {
    for (const char* tag : {"position", "position_uncertainty", "chain_code", "sequence_code", "residue_name", "atom_name"}) {
      loop.tags.push_back(std::string(tag) + "_" + std::to_string(d));
    }
  }
  for (std::size_t p = 0; p < list.peaks.size(); ++p) {
    const formats::Peak& peak = list.peaks[p];
    // A peak without an id takes its place in the list, the same number as its `index`.
    const std::string id = peak.id.empty() ? std::to_string(p + 1) : peak.id;
    std::vector<std::string> row{std::to_string(p + 1), id, optional_value(peak.volume, 4), ".",
                                 optional_value(peak.height, 4), "."};
    for (std::size_t d = 0; d < list.dimensions.size(); ++d) {
      row.push_back(d < peak.position.size() ? fixed_decimals(peak.position[d], 4) : ".");
      row.push_back(".");
      const auto& atoms = *spectrum.atoms;
      // The atoms may cover fewer peaks or dimensions than the list; what lies beyond them counts
      // as unassigned and is written with dots instead of being read out of range.
      const std::optional<AtomRef> atom = p < atoms.size() && d < atoms[p].size() ? atoms[p][d] : std::nullopt;
      for (const std::string& value : nef_atom_values(atom, sequence)) row.push_back(value);
    }
    loop.rows.push_back(row);
  }
  return loop;
}

std::string nef_text(const std::string& data_name, const std::string& program_version, const ExportSequence& sequence,
                     const std::vector<AtomShift>& shifts, const std::vector<LabelledSpectrum>& spectra,
                     const consensus::Consensus& consensus) {
  // `data_` has to come first, as it opens the block that holds the frames. The spectra follow the
  // shift list they refer to, and the confidence frame closes the file.
  std::string text = "data_" + frame_code(data_name) + "\n\n" + frame_text(nef_meta_data_frame(program_version)) +
                     "\n" + frame_text(nef_molecular_system_frame(sequence)) + "\n" +
                     frame_text(nef_shift_list_frame(sequence, shifts));
  for (const LabelledSpectrum& spectrum : spectra) (text += "\n") += frame_text(nef_spectrum_frame(spectrum, sequence));
  return text + "\n" + frame_text(nef_confidence_frame(sequence, consensus));
}

}  // namespace orvelle::exporting
