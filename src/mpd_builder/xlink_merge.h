// Splicing downloaded remote elements into the MPD file: each xlinked element is replaced, in its
// place, by the elements of its remote document, and the file is written back (through a
// temporary file) after every change, so that it always holds the document as of the last
// completed change. No lock: nothing else may read or write the MPD file meanwhile. A remote
// document is never trusted: it is read by the safe loader, and one that does not load counts as
// not downloaded.
#pragma once

#include <cstdint>

#include "dash_table/records.h"

// Writes `dst_path`: "<head>", the bytes of `src_path` without a leading byte-order mark or XML
// declaration, "</head>", so that a remote document of several top-level elements reads as one.
// 0 written; 3 when a file cannot be opened, read or written.
uint32_t mpeg_dash_add_head_for_xml(const char* src_path, const char* dst_path);

// Merges the entries of the last listing of the same file: the i-th on-load element of the walk
// is the element of entry i. A downloaded (`fetched`) element is replaced by the remote elements;
// one that was not downloaded, or whose document does not load, keeps its content and loses
// xlink:href. Elements past `count`, and those that arrived with the remote documents, are left to
// the next listing. 0 merged; 1 when the MPD file does not load, holds no MPD element or an edit
// fails (the file then holds the last completed change).
uint32_t mpeg_dash_merge_onload_xlink(const char* mpd_path, const IZAV_DASH_XLINK_ENTRY_T* entries,
                                      uint32_t count);

// Splices the document in `entry->local_path` at the first element in walk order whose
// xlink:href equals `entry->href` and whose actuate is anything but "onLoad". A document that does
// not load drops the element's xlink:href instead. 0 done (also when nothing matches; the file is
// then unchanged); 1 as for the on-load merge; 4 for a null entry.
uint32_t mpeg_dash_merge_onrequest_xlink(const char* mpd_path,
                                         const IZAV_DASH_XLINK_ENTRY_T* entry);
