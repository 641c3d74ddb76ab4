// Build-time tool: compiles a folder of page files into a C++ asset table.
//   embed_assets <folder> <out.cpp> <out.hpp> <qualified::function_name>
// Each file becomes one brotli stream; the table carries the CSP hash sources of the script files
// the HTML files load (the global list) and of each HTML file's inline scripts.

#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct File {
  std::string path;  // "/assets/x.js"
  std::string bytes;
  std::vector<std::string> inline_hashes;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  if (!in && !in.eof()) throw std::runtime_error("cannot read " + path.string());
  return out.str();
}

std::string hash_source(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  std::string base64(4 * ((length + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), digest,
                                      static_cast<int>(length));
  base64.resize(static_cast<std::size_t>(written));
  return "'sha256-" + base64 + "'";
}

std::string compress(const std::string& bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The value of attribute `name` inside a tag's attribute text, if present.
std::optional<std::string> attribute(const std::string& tag, const std::string& name) {
  const std::string low = lower(tag);
  std::size_t at = 0;
  while ((at = low.find(name, at)) != std::string::npos) {
    const bool starts = at == 0 || std::isspace(static_cast<unsigned char>(low[at - 1]));
    std::size_t next = at + name.size();
    while (next < low.size() && std::isspace(static_cast<unsigned char>(low[next]))) ++next;
    if (!starts || next >= low.size() || low[next] != '=') {
      at += name.size();
      continue;
    }
    ++next;
    while (next < low.size() && std::isspace(static_cast<unsigned char>(low[next]))) ++next;
    if (next < tag.size() && (tag[next] == '"' || tag[next] == '\'')) {
      const char quote = tag[next];
      const auto end = tag.find(quote, next + 1);
      return tag.substr(next + 1, end == std::string::npos ? std::string::npos : end - next - 1);
    }
    auto end = next;
    while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end]))) ++end;
    return tag.substr(next, end - next);
  }
  return std::nullopt;
}

std::string normalise(const std::string& path) {
  std::vector<std::string> parts;
  std::stringstream in(path);
  std::string part;
  while (std::getline(in, part, '/')) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

// Scans an HTML file's <script> elements: hashes of inline bodies, table paths of src files.
void scan_scripts(const File& html, std::vector<std::string>& inline_hashes,
                  std::vector<std::string>& sources) {
  const std::string low = lower(html.bytes);
  std::size_t at = 0;
  while ((at = low.find("<script", at)) != std::string::npos) {
    const auto after = at + 7;
    if (after < low.size() && !std::isspace(static_cast<unsigned char>(low[after])) &&
        low[after] != '>') {
      at = after;
      continue;
    }
    const auto tag_end = low.find('>', after);
    if (tag_end == std::string::npos) break;
    const std::string tag = html.bytes.substr(after, tag_end - after);
    const auto close = low.find("</script", tag_end);
    if (auto src = attribute(tag, "src")) {
      std::string ref = src->substr(0, src->find_first_of("?#"));
      if (ref.find("://") == std::string::npos && !ref.starts_with("//") && !ref.empty()) {
        if (ref.front() != '/') {
          ref = html.path.substr(0, html.path.rfind('/') + 1) + ref;
        }
        sources.push_back(normalise(ref));
      }
    } else if (close != std::string::npos) {
      inline_hashes.push_back(hash_source(html.bytes.substr(tag_end + 1, close - tag_end - 1)));
    }
    at = close == std::string::npos ? tag_end : close;
  }
}

std::string literal(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() * 4 + bytes.size() / 16 * 4 + 8);
  out += "\"";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0 && i % 40 == 0) out += "\"\n    \"";
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\%03o", static_cast<unsigned char>(bytes[i]));
    out += escape;
  }
  out += "\"";
  return out;
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: embed_assets <folder> <out.cpp> <out.hpp> <qualified::function>\n";
    return 2;
  }
  try {
    const fs::path root = argv[1];
    const std::string function = argv[4];
    const auto split = function.rfind("::");
    const std::string ns = split == std::string::npos ? "" : function.substr(0, split);
    const std::string name = split == std::string::npos ? function : function.substr(split + 2);

    std::vector<File> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
      // Build stamps and other dot files are not part of the page.
      if (it->path().filename().string().starts_with(".")) {
        if (it->is_directory()) it.disable_recursion_pending();
        continue;
      }
      if (!it->is_regular_file()) continue;
      files.push_back(
          {"/" + fs::relative(it->path(), root).generic_string(), read_file(it->path()), {}});
    }
    std::sort(files.begin(), files.end(),
              [](const File& a, const File& b) { return a.path < b.path; });

    std::map<std::string, const File*> by_path;
    for (const auto& f : files) by_path[f.path] = &f;
    std::vector<std::string> global;
    std::set<std::string> seen;
    for (auto& f : files) {
      const auto ext = lower(f.path.substr(f.path.rfind('.') + 1));
      if (ext != "html" && ext != "htm") continue;
      std::vector<std::string> sources;
      scan_scripts(f, f.inline_hashes, sources);
      for (const auto& source : sources) {
        auto found = by_path.find(source);
        if (found == by_path.end()) continue;
        const auto hash = hash_source(found->second->bytes);
        if (seen.insert(hash).second) global.push_back(hash);
      }
    }

    std::ofstream cpp(argv[2], std::ios::binary);
    cpp << "// Generated by embed_assets from " << root.string() << "; do not edit.\n"
        << "#include \"shell/asset_table.hpp\"\n\n#include <string_view>\n\nnamespace {\n\n"
        << "using namespace std::string_view_literals;\n\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
      const auto packed = compress(files[i].bytes);
      cpp << "// " << files[i].path << ": " << files[i].bytes.size() << " bytes\n"
          << "constexpr std::string_view data" << i << " = " << literal(packed) << "sv;\n";
      if (!files[i].inline_hashes.empty()) {
        cpp << "constexpr std::string_view inline" << i << "[] = {";
        for (const auto& h : files[i].inline_hashes) cpp << quoted(h) << "sv, ";
        cpp << "};\n";
      }
    }
    cpp << "\nconstexpr pravik::shell::EmbeddedAsset files[] = {\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
      cpp << "    {" << quoted(files[i].path) << "sv, data" << i << ", ";
      if (files[i].inline_hashes.empty()) {
        cpp << "{}";
      } else {
        cpp << "inline" << i;
      }
      cpp << "},\n";
    }
    if (files.empty()) cpp << "    {\"\"sv, \"\"sv, {}},\n";
    cpp << "};\n\n";
    if (!global.empty()) {
      cpp << "constexpr std::string_view script_hashes[] = {";
      for (const auto& h : global) cpp << quoted(h) << "sv, ";
      cpp << "};\n";
    }
    cpp << "\n}  // namespace\n\n";
    if (!ns.empty()) cpp << "namespace " << ns << " {\n\n";
    cpp << "const pravik::shell::AssetTable& " << name << "() {\n"
        << "  static const pravik::shell::AssetTable table(std::span(files, " << files.size()
        << "), " << (global.empty() ? "{}" : "script_hashes") << ");\n"
        << "  return table;\n}\n";
    if (!ns.empty()) cpp << "\n}  // namespace " << ns << "\n";
    if (!cpp) throw std::runtime_error(std::string("cannot write ") + argv[2]);

    std::ofstream hpp(argv[3], std::ios::binary);
    hpp << "// Generated by embed_assets; do not edit.\n#pragma once\n\n"
        << "#include \"shell/asset_table.hpp\"\n\n";
    if (!ns.empty()) hpp << "namespace " << ns << " {\n\n";
    hpp << "// The files of " << root.filename().string() << "/, compiled in.\n"
        << "const pravik::shell::AssetTable& " << name << "();\n";
    if (!ns.empty()) hpp << "\n}  // namespace " << ns << "\n";
    if (!hpp) throw std::runtime_error(std::string("cannot write ") + argv[3]);
  } catch (const std::exception& e) {
    std::cerr << "embed_assets: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
