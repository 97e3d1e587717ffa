/*
 * Walks the size-prefixed boxes of a media segment held in one string, to check its shape and to
 * pull out its emsg records. Both entry points step with read_box, which bounds a box before its
 * payload is read, and go on at the box's end. The emsg readers work between the version word and
 * that end.
 */
#include "bmff_boxes.h"

namespace zavpb {
namespace {

constexpr size_t kBoxHeaderBytes = 8;
constexpr size_t kLargeSizeBytes = 8;
constexpr uint32_t kSizeToEnd = 0;
constexpr uint32_t kSizeIsLarge = 1;

struct Box {
  std::string type;
  size_t payload = 0;  // offset of the payload
  size_t end = 0;      // offset after the box
};

// Big-endian number of `bytes` bytes, at most 8 of which fit the result: 00 00 01 2C gives 300.
// The caller has checked that they lie inside the data.
uint64_t read_be(const std::string& data, size_t offset, size_t bytes) {
  uint64_t value = 0;
  for (size_t i = 0; i < bytes; ++i) value = (value << 8) | static_cast<uint8_t>(data[offset + i]);
  return value;
}

bool printable_type(const std::string& data, size_t offset) {
  for (size_t i = 0; i < 4; ++i) {
    const unsigned char c = static_cast<unsigned char>(data[offset + i]);
    if (c < 0x20 || c > 0x7e) return false;
  }
  return true;
}

// Reads the box at `offset`; false when it does not fit in the data.
bool read_box(const std::string& data, size_t offset, Box& box) {
  if (data.size() - offset < kBoxHeaderBytes || !printable_type(data, offset + 4)) return false;
  uint64_t size = read_be(data, offset, 4);
  size_t header = kBoxHeaderBytes;
  if (size == kSizeIsLarge) {
    if (data.size() - offset < kBoxHeaderBytes + kLargeSizeBytes) return false;
    size = read_be(data, offset + kBoxHeaderBytes, kLargeSizeBytes);
    header += kLargeSizeBytes;
  } else if (size == kSizeToEnd) {
    size = data.size() - offset;
  }
  // A size counts its own header, so a smaller one is malformed; refusing it also makes a walk
  // advance by at least 8 bytes per box. Comparing with the bytes left avoids adding an unchecked
  // 64-bit size to the offset.
  if (size < header || size > data.size() - offset) return false;
  box.type = data.substr(offset + 4, 4);
  box.payload = offset + header;
  box.end = offset + static_cast<size_t>(size);
  return true;
}

// Reads a NUL-terminated text at `offset` inside [offset, end).
bool read_text(const std::string& data, size_t& offset, size_t end, std::string& text) {
  const size_t nul = data.find('\0', offset);
  // The search runs over the whole data, so a NUL found past the box's end counts as missing.
  if (nul == std::string::npos || nul >= end) return false;
  text = data.substr(offset, nul - offset);
  offset = nul + 1;
  return true;
}

bool read_emsg_v0(const std::string& data, size_t at, size_t end, EmsgBox& emsg) {
  if (!read_text(data, at, end, emsg.scheme_id_uri) || !read_text(data, at, end, emsg.value))
    return false;
  // Four 32-bit fields follow the texts; the message may be empty, so exactly 16 bytes left are
  // enough.
  if (end - at < 16) return false;
  emsg.timescale = static_cast<uint32_t>(read_be(data, at, 4));
  emsg.presentation_time = read_be(data, at + 4, 4);
  emsg.event_duration = static_cast<uint32_t>(read_be(data, at + 8, 4));
  emsg.id = static_cast<uint32_t>(read_be(data, at + 12, 4));
  emsg.message_data = data.substr(at + 16, end - at - 16);
  return true;
}

bool read_emsg_v1(const std::string& data, size_t at, size_t end, EmsgBox& emsg) {
  // Here the fixed fields come before the texts and the time takes 8 bytes: 4 + 8 + 4 + 4 = 20.
  if (end - at < 20) return false;
  emsg.timescale = static_cast<uint32_t>(read_be(data, at, 4));
  emsg.presentation_time = read_be(data, at + 4, 8);
  emsg.event_duration = static_cast<uint32_t>(read_be(data, at + 12, 4));
  emsg.id = static_cast<uint32_t>(read_be(data, at + 16, 4));
  at += 20;
  if (!read_text(data, at, end, emsg.scheme_id_uri) || !read_text(data, at, end, emsg.value))
    return false;
  emsg.message_data = data.substr(at, end - at);
  return true;
}

bool read_emsg(const std::string& data, const Box& box, EmsgBox& emsg) {
  if (box.end - box.payload < 4) return false;
  emsg.version = static_cast<uint8_t>(data[box.payload]);
  const size_t body = box.payload + 4;  // after version and flags
  if (emsg.version == 0) return read_emsg_v0(data, body, box.end, emsg);
  if (emsg.version == 1) return read_emsg_v1(data, body, box.end, emsg);
  return false;
}

}  // namespace

bool is_bmff(const std::string& data) {
  size_t offset = 0;
  Box box;
  while (offset < data.size()) {
    if (!read_box(data, offset, box)) return false;
    offset = box.end;
  }
  return !data.empty();
}

std::vector<EmsgBox> find_emsg_boxes(const std::string& data) {
  std::vector<EmsgBox> found;
  size_t offset = 0;
  Box box;
  // The walk ends quietly at the first malformed box and keeps what was found before it.
  while (offset < data.size() && read_box(data, offset, box)) {
    // A fresh record for each box keeps half-read fields of a failed parse out of the next one.
    EmsgBox emsg;
    if (box.type == "emsg" && read_emsg(data, box, emsg)) found.push_back(emsg);
    offset = box.end;
  }
  return found;
}

}  // namespace zavpb
