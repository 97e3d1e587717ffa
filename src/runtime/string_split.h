// Splitting a text at a set of delimiter characters. Keeps no state; safe on any thread.
#pragma once

#include <string>
#include <vector>

// The pieces of `text` between runs of any of the `delimiters`, in order; empty pieces are dropped.
// Empty when `text` or `delimiters` is empty, or when a working copy cannot be allocated (logged).
std::vector<std::string> Dash_Tool_StringSplit(const std::string& text,
                                               const std::string& delimiters);
