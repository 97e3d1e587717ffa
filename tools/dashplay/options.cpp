/*
 * Turns the command line into one Options value. The CLI library fills the plain fields through
 * references, while the --at texts are collected aside and parsed afterwards into timed actions,
 * sorted by time. Errors from both stages meet in one handler, which prints and ends the process,
 * so a caller only gets options that passed.
 */
#include "options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <set>

namespace dashplay {
namespace {

constexpr size_t kMostUrls = 4;

const std::set<std::string> kVerbsWithValue = {"seek", "audio", "video", "subtitle",
                                               "preselection"};
const std::set<std::string> kVerbsAlone = {"pause", "play", "stop"};

// "12.5:seek=3000" -> {12.5, "seek", 3000}; throws CLI::ValidationError on anything else.
TimedAction parse_action(const std::string& text) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) throw CLI::ValidationError("--at", "expected SECONDS:ACTION");
  TimedAction action;
  try {
    size_t used = 0;
    action.at_s = std::stod(text.substr(0, colon), &used);
    // The number must reach right up to the colon: for "12x:pause", stod stops after 2 characters
    // while the colon is at 3, so the text is refused. Throwing here joins stod's own failures in
    // the catch below.
    if (used != colon || action.at_s < 0) throw std::invalid_argument("seconds");
  } catch (const std::exception&) {
    throw CLI::ValidationError("--at", "bad seconds in '" + text + "'");
  }
  const std::string what = text.substr(colon + 1);
  const size_t equals = what.find('=');
  action.verb = what.substr(0, equals);
  const bool has_value = equals != std::string::npos;
  // The presence of "=" picks the set to search, so "pause=1" and a bare "seek" are both unknown
  // actions.
  if (has_value ? kVerbsWithValue.count(action.verb) == 0 : kVerbsAlone.count(action.verb) == 0) {
    throw CLI::ValidationError("--at", "unknown action '" + what + "'");
  }
  if (has_value) {
    const std::string value = what.substr(equals + 1);
    // Digits only, because stoull would accept a leading minus sign and wrap "-5" to a huge value.
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) {
      throw CLI::ValidationError("--at", "bad number in '" + what + "'");
    }
    action.value = std::stoull(value);
  }
  return action;
}

void add_options(CLI::App& app, Options& options, std::vector<std::string>& at_texts) {
  app.add_option("URL", options.urls, "MPD URLs, up to four, played side by side")
      ->required()
      ->expected(1, static_cast<int>(kMostUrls));
  app.add_flag("--tracks", options.tracks, "open, list the tracks of each presentation, close");
  app.add_flag("--fast", options.fast, "the play clock runs as fast as data arrive");
  app.add_option("--for", options.for_s, "stop after this much wall time")
      ->check(CLI::PositiveNumber);
  app.add_option("--start", options.start_ms, "open option: begin time in ms");
  app.add_option("--lang", options.lang, "open option: preferred language code");
  app.add_option("--user-agent", options.user_agent, "open option");
  app.add_option("--cookie", options.cookie, "open option");
  app.add_option("--proxy", options.proxy, "open option");
  app.add_option("--ca", options.ca, "open option: root certificate file");
  app.add_option("--cert", options.cert, "open option: client certificate file");
  app.add_option("--key", options.key, "open option: client key file");
  app.add_option("--at", at_texts,
                 "SECONDS:ACTION, counted from Play: seek=MS, pause, play, stop, audio=N, "
                 "video=N, subtitle=N, preselection=N");
  app.add_option("--save", options.save_dir, "keep the received media in this directory");
  app.add_option("--trace", options.trace_file, "write a JSON line per event and download");
  app.add_flag("--verbose", options.verbose, "show the module's own output");
}

}  // namespace

Options parse_options(int argc, char** argv) {
  CLI::App app{"dashplay: plays MPEG-DASH presentations through the zavdash module"};
  Options options;
  // The app keeps references to this vector and to the options, so both must live until parse
  // returns.
  std::vector<std::string> at_texts;
  add_options(app, options, at_texts);
  try {
    app.parse(argc, argv);
    if (options.lang.size() > 4) throw CLI::ValidationError("--lang", "at most 4 letters");
    for (const std::string& text : at_texts) options.actions.push_back(parse_action(text));
  } catch (const CLI::ParseError& error) {
    // The library prints the help or the error and returns 0 for help; its various error codes are
    // folded into 2.
    const int status = app.exit(error);
    std::exit(status == 0 ? 0 : 2);
  }
  // Playback walks this list with a single forward index, so it must be in time order. The stable
  // sort keeps actions with equal times as they were typed.
  std::stable_sort(options.actions.begin(), options.actions.end(),
                   [](const TimedAction& a, const TimedAction& b) { return a.at_s < b.at_s; });
  return options;
}

}  // namespace dashplay
