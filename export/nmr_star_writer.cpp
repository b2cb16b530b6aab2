/*
 * Writes the entry, the entity with its sequence and the assigned shifts as one NMR-STAR data
 * block, mostly from fixed text with the values filled in. The frames refer to one another by the
 * entry id and by the number 1 for the entity and the shift list, so these must agree wherever
 * they appear. Residues are identified by their index from 1, and the sequence's own numbering
 * goes into the `Auth` columns.
 */
#include "export/nmr_star_writer.hpp"

namespace orvelle::exporting {

namespace {

// Serves as the name of the data block, as the entry's ID and as the `Entry_ID` of the other
// frames and rows. It is written without `star_value`, so it must remain a single bare word.
const char* kEntryId = "orvelle";

std::string entry_frame(const std::string& title) {
  return "save_entry_information\n"
         "   _Entry.Sf_category                 entry\n"
         "   _Entry.Sf_framecode                entry_information\n"
         "   _Entry.ID                          " + std::string(kEntryId) + "\n"
         "   _Entry.Title                       " + star_value(title) + "\n"
         "   _Entry.NMR_STAR_version            3.1\n"
         "save_\n\n";
}

// Gives a STAR text field with 60 codes per line: 130 codes make lines of 60, 60 and 10. Both
// semicolons must stand in the first column, so the text before this has to end in a newline, as
// the tag line in `entity_frame` does.
std::string one_letter_lines(const std::string& codes) {
  std::string text = ";\n";
  for (std::size_t i = 0; i < codes.size(); i += 60) text += codes.substr(i, 60) + "\n";
  return text + ";\n";
}

std::string entity_frame(const ExportSequence& sequence) {
  std::string text =
      "save_entity_1\n"
      "   _Entity.Sf_category                entity\n"
      "   _Entity.Sf_framecode               entity_1\n"
      "   _Entity.Entry_ID                   " + std::string(kEntryId) + "\n"
      "   _Entity.ID                         1\n"
      "   _Entity.Type                       polymer\n"
      "   _Entity.Polymer_type               polypeptide(L)\n"
      "   _Entity.Polymer_seq_one_letter_code\n" + one_letter_lines(sequence.codes) +
      "   _Entity.Number_of_monomers         " + std::to_string(sequence.codes.size()) + "\n\n"
      "   loop_\n"
      "      _Entity_comp_index.ID\n"
      "      _Entity_comp_index.Auth_seq_ID\n"
      "      _Entity_comp_index.Comp_ID\n"
      "      _Entity_comp_index.Entry_ID\n"
      "      _Entity_comp_index.Entity_ID\n\n";
  // The values follow the five tags above: index, number, residue name, entry id and the entity's
  // ID 1.
  for (std::size_t i = 0; i < sequence.codes.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    text += "      " + std::to_string(index) + " " + std::to_string(sequence.number_of(index)) + " " +
            three_letter_name(sequence.codes[i]) + " " + kEntryId + " 1\n";
  }
  return text + "   stop_\nsave_\n\n";
}

// The columns of the shift loop in the order `shift_row` writes them, 24 in all. A tag added,
// removed or moved here needs the same change there, or the values land under the wrong tags.
const char* const kShiftTags[] = {
    "ID", "Assembly_atom_ID", "Entity_assembly_ID", "Entity_ID", "Comp_index_ID", "Seq_ID", "Comp_ID", "Atom_ID",
    "Atom_type", "Atom_isotope_number", "Val", "Val_err", "Assign_fig_of_merit", "Ambiguity_code", "Occupancy",
    "Resonance_ID", "Auth_entity_assembly_ID", "Auth_asym_ID", "Auth_seq_ID", "Auth_comp_ID", "Auth_atom_ID",
    "Details", "Entry_ID", "Assigned_chem_shift_list_ID"};

std::string isotope_of(const std::string& element) {
  if (element == "H") return "1";
  if (element == "N") return "15";
  if (element == "C") return "13";
  return ".";
}

std::string shift_row(int id, const ExportSequence& sequence, const AtomShift& shift, const std::vector<double>& merit) {
  const int index = shift.atom.residue_index;
  const std::string name = three_letter_name(sequence.codes[static_cast<std::size_t>(index - 1)]);
  const std::string element = element_of(shift.atom.atom);
  const std::string value = fixed_decimals(shift.value, element == "H" ? 3 : 2);
  const std::string error = shift.uncertainty ? fixed_decimals(*shift.uncertainty, 3) : ".";
  // `merit` is read at the index itself, since its entry 0 is unused, whereas `codes` above is
  // read at one less. Three residues therefore need four entries; a residue beyond the end, or an
  // empty `merit`, gets a dot.
  const std::string figure =
      static_cast<std::size_t>(index) < merit.size() ? fixed_decimals(merit[static_cast<std::size_t>(index)], 2) : ".";
  const std::string number = std::to_string(sequence.number_of(index));
  // The index fills both `Comp_index_ID` and `Seq_ID`, and `number` goes to `Auth_seq_ID`. The
  // chain passes through `star_value`, as it may need quoting; the names are written bare.
  return "      " + std::to_string(id) + " . 1 1 " + std::to_string(index) + " " + std::to_string(index) + " " + name +
         " " + shift.atom.atom + " " + element + " " + isotope_of(element) + " " + value + " " + error + " " + figure +
         " 1 . . 1 " + star_value(sequence.chain) + " " + number + " " + name + " " + shift.atom.atom + " . " + kEntryId +
         " 1\n";
}

std::string shift_frame(const ExportSequence& sequence, const std::vector<AtomShift>& shifts,
                        const std::vector<double>& merit) {
  std::string text =
      "save_assigned_chem_shift_list_1\n"
      "   _Assigned_chem_shift_list.Sf_category    assigned_chemical_shifts\n"
      "   _Assigned_chem_shift_list.Sf_framecode   assigned_chem_shift_list_1\n"
      "   _Assigned_chem_shift_list.Entry_ID       " + std::string(kEntryId) + "\n"
      "   _Assigned_chem_shift_list.ID             1\n"
      "   _Assigned_chem_shift_list.Details        " +
      star_value("mean over the assigned peaks; Val_err their standard deviation; figure of merit the consensus share") +
      "\n\n   loop_\n";
  // The tags must all precede the first row, because a STAR reader assigns values to columns by
  // their order.
  for (const char* tag : kShiftTags) text += std::string("      _Atom_chem_shift.") + tag + "\n";
  text += "\n";
  int id = 0;
  for (const AtomShift& shift : shifts) text += shift_row(++id, sequence, shift, merit);
  return text + "   stop_\nsave_\n";
}

}  // namespace

std::string nmr_star_text(const std::string& title, const ExportSequence& sequence,
                          const std::vector<AtomShift>& shifts, const std::vector<double>& merit) {
  return "data_" + std::string(kEntryId) + "\n\n" + entry_frame(title) + entity_frame(sequence) +
         shift_frame(sequence, shifts, merit);
}

}  // namespace orvelle::exporting
