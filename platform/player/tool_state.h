// What the tools switch for players opened later, read by the players.
#pragma once

#include "player.h"
#include "zavpb_tools.h"

namespace zavpb {

PlayerOptions current_player_options();
// Passes a download on to the report function of the tools, if any.
void report_download(const tools::Download& download);

}  // namespace zavpb
