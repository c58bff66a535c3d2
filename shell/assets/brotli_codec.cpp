/*
 * Wraps the brotli library: one-shot compression at the highest quality, and streaming
 * decompression through a fixed 64 KiB chunk. Decompression accepts exactly one complete stream
 * and turns every decoder failure into BrotliError.
 */
#include "assets/brotli_codec.hpp"

#include <brotli/decode.h>
#include <brotli/encode.h>

#include <array>
#include <memory>

namespace velmora::assets {

std::string brotli_compress(std::string_view bytes) {
  // The output is sized to the library's worst-case bound, so one call always has room; out_size
  // carries the capacity in and the written length out, and the string is shrunk to that length
  // below.
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  std::size_t out_size = out.size();
  const bool ok = BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                                        reinterpret_cast<const uint8_t*>(bytes.data()), &out_size,
                                        reinterpret_cast<uint8_t*>(out.data()));
  if (!ok) throw BrotliError("brotli compression failed");
  out.resize(out_size);
  return out;
}

std::string brotli_decompress(std::span<const unsigned char> compressed) {
  // The decoder is owned with its destroy function, so it is freed on every throw path; null
  // allocator arguments select the library's own allocation.
  const std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
  if (!state) throw BrotliError("brotli decoder could not be created");

  std::string out;
  std::array<uint8_t, 64 * 1024> chunk{};
  std::size_t available_in = compressed.size();
  const uint8_t* next_in = compressed.data();
  for (;;) {
    std::size_t available_out = chunk.size();
    uint8_t* next_out = chunk.data();
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // Output is appended before the result is examined, so the last partial chunk is kept on
    // success, e.g. 70000 bytes arrive as 65536 and then 4464.
    out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Success with input left over means bytes follow the end of the stream, and these are
        // rejected rather than ignored.
        if (available_in != 0) throw BrotliError("trailing bytes after the brotli stream");
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        // The loop resumes with an empty chunk; the decoder keeps its position through next_in and
        // available_in.
        continue;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        // All input was handed over at once, so asking for more means the stream is cut short; an
        // empty input ends here too.
        throw BrotliError("brotli stream is truncated");
      case BROTLI_DECODER_RESULT_ERROR:
        throw BrotliError(std::string("brotli stream is corrupt: ") +
                          BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state.get())));
    }
  }
}

}  // namespace velmora::assets
