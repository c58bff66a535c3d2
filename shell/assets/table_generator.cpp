/*
 * Turns the interface build folder into C++ source. Every regular file, sorted by path, is
 * brotli-compressed and emitted as a byte array named by its index, and a table of key, media type
 * and array follows all the arrays. Sorting makes the output identical for identical input, which
 * lets write_if_changed skip the write. The write goes to a sibling file that is then renamed over
 * the target.
 */
#include "assets/table_generator.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "assets/brotli_codec.hpp"

namespace velmora::assets {
namespace fs = std::filesystem;
namespace {

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // Binary mode keeps every byte as it is on disk.
  if (!in) throw GeneratorError("cannot read " + file.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Keys go into a C++ string literal; a name that needs escaping has no place in the build output.
std::string key_for(const fs::path& dist, const fs::path& file) {
  // The key is the path relative to dist with forward slashes and a leading slash:
  // dist/assets/app.js gives "/assets/app.js".
  const std::string key = "/" + fs::relative(file, dist).generic_string();
  const bool plain = std::all_of(key.begin(), key.end(), [](unsigned char c) {
    // Only printable ASCII other than the double quote and backslash can appear unescaped inside
    // the generated string literal.
    return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
  });
  if (!plain) throw GeneratorError("file name cannot be embedded: " + file.string());
  return key;
}

void append_bytes(std::ostringstream& out, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Writes 24 decimal values per line, each line indented by four spaces; the trailing comma
    // after the last value is valid in an array initializer.
    out << (i % 24 == 0 ? "\n    " : " ") << static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << ',';
  }
}

}  // namespace

std::string_view media_type_for(const fs::path& file) {
  // Built once on first use; the lookup is case-sensitive, so ".JS" falls back to
  // application/octet-stream.
  static const std::map<std::string, std::string_view> by_extension = {
      {".html", "text/html"},       {".js", "text/javascript"},  {".mjs", "text/javascript"},
      {".css", "text/css"},         {".json", "application/json"}, {".svg", "image/svg+xml"},
      {".png", "image/png"},        {".jpg", "image/jpeg"},      {".ico", "image/x-icon"},
      {".webp", "image/webp"},      {".woff2", "font/woff2"},    {".txt", "text/plain"},
      {".map", "application/json"},
  };
  // extension() returns only the last suffix, so "app.js.map" is served as application/json.
  const auto found = by_extension.find(file.extension().string());
  return found == by_extension.end() ? std::string_view("application/octet-stream") : found->second;
}

std::string generate_table_source(const fs::path& dist) {
  // index.html must sit at the top of dist, because it becomes "/index.html", the host page that
  // resolution falls back to.
  if (!fs::is_regular_file(dist / "index.html")) {
    throw GeneratorError(dist.string() + " has no index.html: build the interface first (cd ui && npm run build)");
  }
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  // Directory iteration order is unspecified; sorting keeps the asset numbers and table order the
  // same from run to run.
  std::sort(files.begin(), files.end());

  std::ostringstream out;
  out << "// Generated from the interface's build output at build time; edits are overwritten.\n"
      << "#include \"assets/asset_table.hpp\"\n\nnamespace velmora::assets {\nnamespace {\n";
  std::ostringstream table;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string key = key_for(dist, files[i]);
    // Naming the array by its index keeps the identifier valid whatever the file is called.
    out << "\n// " << key << "\nconstexpr unsigned char asset_" << i << "[] = {";
    append_bytes(out, brotli_compress(read_file(files[i])));
    out << "\n};\n";
    // Table rows go to a separate stream because the table can only be emitted after every array
    // it refers to.
    table << "    {\"" << key << "\", \"" << media_type_for(files[i]) << "\", asset_" << i << "},\n";
  }
  out << "\nconstexpr EmbeddedAsset table[] = {\n" << table.str() << "};\n\n}  // namespace\n\n"
      << "AssetTable embedded_interface() { return table; }\n\n}  // namespace velmora::assets\n";
  return out.str();
}

bool write_if_changed(const fs::path& file, std::string_view content) {
  // Identical content returns false without touching the file, so its timestamp stays and nothing
  // that includes it is rebuilt.
  if (fs::exists(file) && read_file(file) == content) return false;
  fs::create_directories(file.parent_path());
  const fs::path partial = file.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << content;
    // A failed flush throws before the rename, leaving the target as it was; the stream is closed
    // by its scope before the rename.
    if (!out.flush()) throw GeneratorError("cannot write " + partial.string());
  }
  // The rename replaces the target in one step, so the target is either the old file or the
  // complete new one.
  fs::rename(partial, file);
  return true;
}

}  // namespace velmora::assets
