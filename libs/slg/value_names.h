// The text forms of event values: key names, tempo in beats per minute, key signatures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace slg {

// "C4" for key 60 (middle C), "C#-1" for key 1, "G9" for key 127.
void append_key_name(int key, std::string* out);

// A key name (sharps "#" or flats "b", letters in any case, octave from -1 to 9) or a key
// number from 0 to 127.
bool parse_key(std::string_view text, int* key);

// The tempo of `microseconds` per quarter note as beats per minute, with the fewest decimals
// that read back as exactly the same microseconds ("120" for 500000, "119.99976" for 500001).
void append_bpm(uint32_t microseconds, std::string* out);

// Beats per minute (digits with an optional fraction) to microseconds per quarter note, rounded
// to the nearest; false when not a number or outside 1 to 16777215 microseconds.
bool parse_bpm(std::string_view text, uint32_t* microseconds);

// The tonic of a key signature: sharps (1 to 7) or flats (-1 to -7), major or minor. Null
// outside -7 to 7.
const char* key_signature_tonic(int sharps, bool minor);

// The sharps of a tonic ("Eb", "f#", any case) in major or minor; false for no such key.
bool parse_key_signature_tonic(std::string_view tonic, bool minor, int* sharps);

}  // namespace slg
