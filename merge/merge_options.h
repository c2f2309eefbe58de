// How a merge is run. The default is the full screen's merge; quon-merge's options change the
// joins between the songs and the merged file's layout.
#pragma once

namespace quon {

// What is sent where one song ends and the next begins.
enum class SeamStyle {
  kAsTheyAre,  // nothing: the songs' own events alone
  kClean,      // sounding notes released, pedals lifted, bend centred, controllers reset
};

// Where the next song starts after a song.
enum class SongEnd {
  kBar,       // at the first bar line at or after the song's end of track
  kLastNote,  // at the first bar line at or after its last note's release
  kExact,     // at its end of track, not rounded to a bar line
};

// The tracks of the merged file.
enum class MergedLayout {
  kTracks,    // format 1: output track T gathers track T (format 0: channel T) of every song
  kOneTrack,  // format 0: every event in one track, song after song
};

// Whether the songs are stacked, side by side from the first bar, rather than one after another.
enum class SongStacking {
  kNone,          // one after another
  kKeepChannels,  // side by side, each on its own channels
  kOwnChannels,   // side by side, each moved to channels no song before it uses
};

struct MergeOptions {
  // Dissolving and linking only, of one text as of many: the arrange form is left in the current
  // directory and nothing is compiled (quon-merge's plan reads it).
  bool stop_after_linking = false;
  SeamStyle seams = SeamStyle::kAsTheyAre;
  int gap_bars = 0;  // whole bars of silence between two songs
  SongEnd song_end = SongEnd::kBar;
  bool markers = false;  // a marker with the song's title where each song starts
  MergedLayout layout = MergedLayout::kTracks;
  // Stacked, every song starts at bar 1; the first song's tempo and meters are the merged file's,
  // the others' are left out.
  SongStacking stacking = SongStacking::kNone;
  // Gather what dissolving can learn of each song (its end, notes left down, title) even where
  // no option above needs it: the plan for scripts reports it.
  bool describe_songs = false;
  // How many files are dissolved side by side. Above 1 only for a talk that is told of each
  // file (dissolve_file) and of nothing within it: the work on the files is told nothing, and
  // the Stop key is not looked at.
  int dissolving_threads = 1;
  // How many threads read pieces ahead of the linker, which writes them. Above 1 only for a
  // talk that is told of each piece and of nothing within it.
  int linking_threads = 1;

  // Whether dissolving is to learn the songs' facts.
  bool needs_song_facts() const {
    return describe_songs || seams != SeamStyle::kAsTheyAre || song_end != SongEnd::kBar ||
           markers || stacks();
  }
  bool stacks() const { return stacking != SongStacking::kNone; }
  // Whether a single text, too, goes through dissolving and linking.
  bool reshapes_one_song() const {
    return stop_after_linking || markers || layout == MergedLayout::kOneTrack;
  }
};

}  // namespace quon
