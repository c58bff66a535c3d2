/*
 * Stores a loudness envelope as raw floats in the machine's byte order with no header, and reads
 * it back using the file's size alone.
 */
#include "envelope_file.hpp"

#include <fstream>
#include <cstring>
#include <iterator>

#include "atomic_file.hpp"

namespace velmora::pipeline {

void save_envelope(const LoudnessEnvelope& envelope, const std::filesystem::path& file) {
  std::string_view bytes(reinterpret_cast<const char*>(envelope.frame_db.data()),
                         envelope.frame_db.size() * sizeof(float));
  write_file_atomically(file, bytes);
}

LoudnessEnvelope load_envelope(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LoudnessEnvelope envelope;
  // The frame count is the file size divided by sizeof(float); a trailing partial float is
  // dropped, and an unreadable file gives an empty envelope.
  envelope.frame_db.resize(bytes.size() / sizeof(float));
  std::memcpy(envelope.frame_db.data(), bytes.data(), envelope.frame_db.size() * sizeof(float));
  return envelope;
}

}  // namespace velmora::pipeline
