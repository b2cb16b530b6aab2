/*
 * Wraps gemmi's CIF parser for the STAR readers: text becomes a document, its save frames are
 * listed, and values and loops are fetched from a frame by tag. Frames and loop items are handed
 * out as pointers into the document, so it must stay alive and unmodified while they are in use.
 * Parser errors are taken apart and rethrown as ReadErrors with a line number.
 */
#include "formats/star_document.hpp"

#include <gemmi/cif.hpp>

#include "formats/file_text.hpp"
#include "formats/read_error.hpp"

namespace orvelle::formats {
namespace {

// gemmi's messages read `NAME:LINE:COLUMN: what`; the line, or 0 when the message has another form.
int line_of_message(std::string_view message, const std::string& path) {
  // The whole path is removed before looking for a colon, because a path such as `C:/a.nef`
  // contains one itself. From `a.nef:12:3: text` this leaves `12:3: text`, and so 12.
  if (message.substr(0, path.size() + 1) != path + ":") return 0;
  message.remove_prefix(path.size() + 1);
  const std::size_t end = message.find(':');
  return parse_int(message.substr(0, end)).value_or(0);
}

std::string_view what_of_message(std::string_view message) {
  // The last `: ` is used, which drops the position in front. The result is a view into the
  // message, so the caller must keep that string.
  const std::size_t last = message.rfind(": ");
  return last == std::string_view::npos ? message : message.substr(last + 2);
}

}  // namespace

gemmi::cif::Document parse_star_text(const std::string& text, const std::string& path) {
  try {
    return gemmi::cif::read_memory(text.data(), text.size(), path.c_str());
  } catch (const std::exception& error) {
    const std::string message = error.what();
    throw ReadError(path, line_of_message(message, path),
                    "cannot read the STAR syntax (" + std::string(what_of_message(message)) +
                        "); check the quoting and the loops there, and that it is a NEF or NMR-STAR file");
  }
}

std::vector<gemmi::cif::Block*> save_frames(gemmi::cif::Document& document) {
  std::vector<gemmi::cif::Block*> frames;
  // Guards the front() call below; a document without blocks has no frames.
  if (document.blocks.empty()) return frames;
  for (gemmi::cif::Item& item : document.blocks.front().items) {
    if (item.type == gemmi::cif::ItemType::Frame) frames.push_back(&item.frame);
  }
  return frames;
}

std::string frame_category(const gemmi::cif::Block& frame, const std::string& tag_prefix) {
  const std::string* value = frame.find_value(tag_prefix + "sf_category");
  return value ? star_text(*value) : std::string();
}

std::string star_text(const std::string& raw) {
  // Nulls are tested on the raw text, before the quotes go, so a quoted `'.'` is a real value and
  // comes back as a dot.
  if (raw == "." || raw == "?") return "";
  return gemmi::cif::as_string(raw);
}

std::optional<double> star_number(const std::string& raw, const std::string& path, int line, const std::string& what) {
  const std::string text = star_text(raw);
  if (text.empty()) return std::nullopt;
  const auto value = parse_double(text);
  if (!value) throw ReadError(path, line, what, text);
  return value;
}

gemmi::cif::Table find_table(gemmi::cif::Block& frame, const std::string& prefix, const std::vector<std::string>& tags,
                             const std::string& path) {
  gemmi::cif::Table table = frame.find(prefix, tags);
  // A table that is not ok can mean an absent loop or an absent tag. Finding the first tag in a
  // loop tells the two apart, so callers must put a required tag first, without `?`.
  if (table.ok() || !find_loop(frame, prefix + tags.front())) return table;
  std::string required;
  for (const std::string& tag : tags) {
    // Optional tags are left out of the message, since their absence does not make the lookup
    // fail.
    if (tag.front() == '?') continue;
    if (!required.empty()) required += ", ";
    required += prefix + tag;
  }
  throw ReadError(path, loop_line(frame, prefix + tags.front()),
                  "expected a loop with the tags " + required + " (frame " + frame.name + "); add the missing ones");
}

const gemmi::cif::Item* find_loop(const gemmi::cif::Block& frame, const std::string& tag) {
  // gemmi's Block::find_loop_item matches only a tag already in lower case.
  return frame.find_loop_item(gemmi::to_lower(tag));
}

int loop_line(const gemmi::cif::Block& frame, const std::string& tag) {
  const gemmi::cif::Item* item = find_loop(frame, tag);
  return item && item->line_number > 0 ? item->line_number : 0;
}

}  // namespace orvelle::formats
