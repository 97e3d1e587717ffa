// A recorder in front of the player stand-in: the back-end calls that the track operations make
// are noted with their arguments and then handed on to the stand-in unchanged. It also answers
// the entry keys of the streams being played, so that a test says which period, set and
// representation plays, and notes any call made with the controller mutex held.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zavdash::test {

struct BackendCall {
  std::string name;  // without the prefix, e.g. "DASH_Set"
  std::vector<int64_t> words;
  std::string text;

  bool operator==(const BackendCall& other) const {
    return name == other.name && words == other.words && text == other.text;
  }
};

// The calls made since the last `forget_calls`, oldest first.
std::vector<BackendCall> recorded_calls();
void forget_calls();
// The entry key that the back-end reports for stream type 2, 3 or 4; empty hands the reading
// on to the stand-in.
void play_entry_key(uint32_t streamType, const std::string& key);
// Calls that arrived with the controller mutex held.
int calls_under_lock();

}  // namespace zavdash::test
