// The bounds of one fetcher transfer. Reaching any of them fails the transfer.
#pragma once

#include <cstdint>

namespace zavdash {

inline constexpr long kFetchConnectTimeoutSeconds = 30;
// A whole transfer, connection included. A day-long live MPD with timelines is about 1 MiB, which
// even a slow link delivers well inside this.
inline constexpr long kFetchTimeLimitSeconds = 120;
// The body of one document. Generous for SegmentList MPDs of many hours; an endless or oversized
// answer stops here instead of filling the download directory.
inline constexpr int64_t kFetchByteLimit = int64_t{64} * 1024 * 1024;
inline constexpr long kFetchMaxRedirects = 10;

}  // namespace zavdash
