// The HTTP strings of a playback and their hand-over to its player back-end.
#pragma once

#include <cstdint>

extern "C" {

// Hands the present strings to the playback's back-end: proxy, user-agent line, cookie line, CA
// file. 0 when all were accepted, 1 at the first refusal or for invalid arguments. Called without
// the controller mutex.
uint32_t DashPb_Set_HttpParam(char* const httpParam[4], uint32_t handle);
// Frees the four strings and nulls them. Under the controller mutex.
void DashPb_Free_HttpParam(char* httpParam[4]);
}
