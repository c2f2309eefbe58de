/*
 * Turns a path into a ViewedFile in one of three ways. A path of a converted kind has its song
 * converted to an SMF in memory; otherwise the first bytes and the size decide whether a large
 * text is indexed in its file or the bytes are loaded and given to map_viewed_file. Failures are
 * not returned apart: they are kept as text in the file's `trouble`.
 */
#include "tools/quon-view/file_reading.h"

#include "libs/output/messages.h"
#include "libs/slg/convert.h"
#include "tools/quon-view/converted_kinds.h"
#include "tools/quon-view/shown_text.h"

namespace quon {

namespace {

// A song of a converted kind: its SMF made in memory, and mapped as any SMF.
void convert_viewed_file(const ConvertedKind& kind, const OpenedFile& opened, ViewedFile& file) {
  const converter::ConverterRow& converter = *kind.converter;
  if (opened.size() > converter.largest_song) {
    file.trouble = tool_output::about_file(file.path, "is too large for a song of these formats");
    return;
  }
  FileBytes song;
  if (Outcome read = FileBytes::of(opened, song); !read.ok()) {
    file.trouble = tool_output::about_file(file.path, read.message());
    return;
  }
  std::string smf;
  converter::Report report;
  const bool converted = convert_song(kind, file.path, song.view(), smf, report);
  // Asked before the result is looked at: lost pages read as zeros, so neither an SMF nor an error
  // made from them tells anything about the file.
  if (song.changed()) {
    file.trouble = tool_output::about_file(file.path, kChangedWhileRead);
    return;
  }
  if (!converted) {
    file.trouble = tool_output::about_file(file.path, std::string("cannot be converted by ") +
                                                          converter.program + ": " + report.error);
    return;
  }
  file.converted = &kind;
  file.warnings = std::move(report.warnings);
  file.bytes = FileBytes(std::move(smf));
  file.smf = true;
  // The converted bytes and warnings stay in `file` even when this fails; only the trouble is
  // added.
  if (Outcome mapped = read_song_map(file.bytes.view(), file.song); !mapped.ok()) {
    file.trouble = tool_output::about_file(
        file.path, std::string("was converted by ") + converter.program +
                       " into an SMF that cannot be read: " + mapped.message());
  }
}

}  // namespace

ViewedFile read_viewed_file(const std::string& path, const StopAsked& stop) {
  ViewedFile file;
  file.path = path;
  file.name = one_line_of(path);
  // Moves `file` out, so a caller must return the result at once.
  auto cannot_read = [&](const Outcome& why) {
    file.trouble = why.message();
    return std::move(file);
  };
  OpenedFile opened;
  // These messages already name the path; those of the later reads do not, so about_file adds it
  // there.
  if (Outcome open = OpenedFile::open(path, opened); !open.ok()) return cannot_read(open);
  if (const ConvertedKind* kind = converted_kind(path)) {
    convert_viewed_file(*kind, opened, file);
    return file;
  }
  std::string first;
  if (Outcome read = read_at(opened.descriptor(), 0, slg::kKindBytes, first); !read.ok()) {
    return cannot_read(Outcome::Failed(tool_output::about_file(path, read.message())));
  }
  if (!slg::looks_like_smf(first) && opened.size() > kKeptInMemory) {
    // A large text stays in its file.
    Reading reading = Reading::kDone;
    // The descriptor is handed over here, so `opened` must not be used afterwards.
    if (Outcome read = index_file_text(std::move(opened), stop, file.text, reading); !read.ok()) {
      return cannot_read(Outcome::Failed(tool_output::about_file(path, read.message())));
    }
    // A stop is no failure: the text counts as read, and `left` records that the reading was
    // broken off.
    file.left = reading == Reading::kStopped;
    file.text_read = true;
    return file;
  }
  if (Outcome read = FileBytes::of(opened, file.bytes); !read.ok()) {
    return cannot_read(Outcome::Failed(tool_output::about_file(path, read.message())));
  }
  map_viewed_file(file, stop);
  return file;
}

}  // namespace quon
