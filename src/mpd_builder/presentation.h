// The presentation record build: the MPD that a parser instance holds becomes
// the presentation record of a handle's segment table, with every period below
// it, the UTC timing source and the DVB error reporting settings.
//
// Runs on the thread that builds or updates the table and takes no lock. The
// DRM bit set that the build collects is one process-wide word, so two builds
// must never overlap.
#pragma once

#include <cstdint>

#include "dash_table/records.h"

class MPDParser;

namespace MPDSchema {
class CMPDtype;
}

// Results of the presentation build.
enum PresentationBuildResult : uint32_t {
  kPresentationBuilt = 0,
  kPresentationFailed = 1,
  kPresentationBadArgument = 4,
};

// Fills `record`, which the caller passes zeroed and owns with all it comes to
// point to, from the parse that `instance` holds. A failure leaves what was
// filled so far for the owner to release; nothing is thrown.
uint32_t mpeg_dash_create_segment_table(IZAV_DASH_MPD_T* record, MPDParser* instance);

// Takes the first UTCTiming child of the MPD element whose scheme the module
// can use, with the HEAD request flag of that scheme. Leaves the URL null when
// there is none.
void mpeg_dash_get_utctime_url(IZAV_DASH_MPD_T* record, const MPDSchema::CMPDtype& view);

// Takes the DVB error reporting of the first Metrics "DVBErrors" element that
// carries it. 0 found, 1 none or no memory for the URL, 4 a null view.
uint32_t mpeg_dash_get_metrics_info(IZAV_DASH_MPD_T* record, const MPDSchema::CMPDtype* view);
