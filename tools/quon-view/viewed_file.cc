/*
 * Loads a file whole into memory and, when its bytes look like an SMF, builds the song map from
 * them. Failures do not stop the caller: they become the text in trouble, and a file that could
 * not be read skips the mapping and so keeps smf false.
 */
#include "tools/quon-view/viewed_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/quon-view/shown_text.h"
#include "tools/slgc/lib/convert.h"

namespace quon {

namespace {

Outcome read_whole(const std::string& path, std::string& bytes) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return Outcome::Failed(path + ": " + strerror(errno));
  if (S_ISDIR(info.st_mode)) return Outcome::Failed(path + ": is a directory");
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return Outcome::Failed(path + ": " + strerror(errno));
  bytes.clear();
  // Only a regular file's size foretells its length; the loop below reads to the end whatever was
  // reserved.
  if (S_ISREG(info.st_mode)) bytes.reserve(static_cast<size_t>(info.st_size));
  char buffer[1 << 16];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  bool failed = std::ferror(file) != 0;
  // Kept before fclose, which may change errno.
  int number = errno;
  std::fclose(file);
  if (failed) return Outcome::Failed(path + ": " + strerror(number));
  return Outcome::Done();
}

}  // namespace

ViewedFile read_viewed_file(const std::string& path) {
  ViewedFile file;
  file.path = path;
  file.name = one_line_of(path);
  if (Outcome read = read_whole(path, file.bytes); !read.ok()) {
    file.trouble = "cannot read " + read.message();
    return file;
  }
  map_viewed_file(file);
  return file;
}

void map_viewed_file(ViewedFile& file) {
  file.smf = slg::looks_like_smf(file.bytes);
  if (!file.smf) return;
  Outcome mapped = read_song_map(file.bytes, file.song);
  if (!mapped.ok())
    file.trouble = file.path + " is an SMF that cannot be read: " + mapped.message();
}

}  // namespace quon
