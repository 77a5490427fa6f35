#pragma once

// The encoder matches a genre text to its genre list loosely, by its letters
// alone, so "Folk Rock" arrives as "Folk-Rock" and "Top 50" as "Top 40". A
// genre the list lacks (case aside) is therefore set again, as its own text,
// in the ID3v2 tag of the MP3 the encoder has written; ID3v1, which holds
// list numbers only, then says "Other", as the encoder says for any other
// text. Done before the MP3 is proved, so the proof judges the file as kept.

#include <string>

namespace vellomar {

// Whether the MP3's genre is `genre` now (also when it was already).
bool KeepGenreText(const std::string& mp3Path, const std::string& genre);

} // namespace vellomar
