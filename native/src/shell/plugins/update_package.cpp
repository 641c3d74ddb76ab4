/*
 * Takes the new executable out of a gzip-compressed tar archive and puts it in place of the
 * running one's file. The package is unpacked fully into memory under a size limit, then walked
 * block by block, with the checksum and length of a member verified before its body is used.
 * Extraction touches no file; the replacement is a separate call that takes the bytes found.
 */
#include "shell/plugins/update_package.hpp"

#include <sys/stat.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "shell/plugins/atomic_file.hpp"

namespace pravik::shell::plugins {
namespace {

constexpr std::size_t kBlock = 512;

// Inflates in pieces of 64 KiB and checks the limit after each, so a small input that expands
// enormously is stopped at most one piece past `limit`.
Result<std::string> gunzip(std::string_view in, std::size_t limit) {
  z_stream zs{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of a zlib
  // one.
  if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) return fail("cannot start gzip decoding");
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = static_cast<uInt>(in.size());
  std::string out;
  char chunk[64 * 1024];
  int status = Z_OK;
  while (status == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(chunk);
    zs.avail_out = sizeof chunk;
    status = inflate(&zs, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    out.append(chunk, sizeof chunk - zs.avail_out);
    if (out.size() > limit) {
      inflateEnd(&zs);
      return fail("the package unpacks to more than " + std::to_string(limit) + " bytes");
    }
  }
  inflateEnd(&zs);
  // Input that ends early lands here: inflate can make no more progress, returns an error status
  // and so leaves the loop.
  if (status != Z_STREAM_END) return fail("the package is not a complete gzip stream");
  return out;
}

// A NUL- or space-terminated octal field.
std::optional<std::size_t> octal(std::string_view field) {
  std::size_t n = 0;
  bool any = false;
  for (char c : field) {
    if (c == '\0' || c == ' ') {
      if (any) break;
      continue;
    }
    // Above SIZE_MAX / 8 the multiplication by 8 would overflow.
    if (c < '0' || c > '7' || n > (SIZE_MAX >> 3)) return std::nullopt;
    // Digits shift in from the left: "644" goes 6, 52, 420.
    n = n * 8 + static_cast<std::size_t>(c - '0');
    any = true;
  }
  if (!any) return std::nullopt;
  return n;
}

// A name that fills its whole field has no NUL; find() then returns npos and substr() keeps the
// full width.
std::string_view c_field(std::string_view field) {
  return field.substr(0, field.find('\0'));
}

// Adds up the header's 512 bytes as unsigned values. The eight bytes of the checksum field count
// as spaces, 8 * 32 = 256 together, because the sum was made before it was filled in.
bool checksum_matches(std::string_view header) {
  const auto stored = octal(header.substr(148, 8));
  if (!stored) return false;
  std::size_t sum = 0;
  for (std::size_t i = 0; i < kBlock; ++i) {
    // The checksum field itself counts as blanks.
    sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(header[i]);
  }
  return sum == *stored;
}

}  // namespace

// Walks the members from header to header and copies out the one wanted. The walk goes on after a
// match, so a second member of that name is noticed and refused instead of one being picked
// silently.
Result<std::string> extract_executable(std::string_view package, std::string_view name,
                                       std::size_t limit) {
  auto archive = gunzip(package, limit);
  if (!archive) return std::move(archive).take_error();
  std::string_view rest = *archive;
  std::optional<std::string> long_name;
  std::optional<std::string> found;
  while (rest.size() >= kBlock) {
    const std::string_view header = rest.substr(0, kBlock);
    if (header.find_first_not_of('\0') == std::string_view::npos) break;  // end of archive
    if (!checksum_matches(header)) return fail("the package is not a valid tar archive");
    const auto size = octal(header.substr(124, 12));
    if (!size) return fail("the package is not a valid tar archive");
    // Bodies fill whole blocks: 1000 bytes take (1000 + 511) / 512 = 2 blocks, 1024 bytes, and
    // 1024 bytes take 2 as well.
    const std::size_t padded = (*size + kBlock - 1) / kBlock * kBlock;
    // The loop condition guarantees a whole header, so the subtraction cannot wrap.
    if (rest.size() - kBlock < padded) return fail("the package's archive is cut short");
    const std::string_view body = rest.substr(kBlock, *size);
    const char type = header[156];

    std::string member;
    if (long_name) {
      // A long name holds for one member, so it is cleared as it is used.
      member = *std::exchange(long_name, std::nullopt);
    } else {
      member = std::string(c_field(header.substr(0, 100)));
      const std::string_view prefix = c_field(header.substr(345, 155));
      if (header.substr(257, 5) == "ustar" && !prefix.empty()) {
        // The ustar format splits a long path over two fields, which are joined by a slash.
        member = std::string(prefix) + "/" + member;
      }
    }
    if (type == 'L') {
      long_name = std::string(c_field(body));  // GNU long name of the next member
    } else if ((type == '0' || type == '\0') &&
               (member == name || member == "./" + std::string(name))) {
      if (found) return fail("the package holds " + std::string(name) + " twice");
      found = std::string(body);
    }
    rest.remove_prefix(kBlock + padded);
  }
  if (!found) return fail("the package holds no " + std::string(name));
  if (found->empty()) return fail("the package's " + std::string(name) + " is empty");
  return std::move(*found);
}

Result<void> replace_executable(const std::filesystem::path& target, std::string_view bytes) {
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0) {
    return fail("cannot read " + target.string() + ": " + std::strerror(errno));
  }
  if (!S_ISREG(info.st_mode)) return fail(target.string() + " is not a regular file");
  // Keeps the permission bits and drops the file type: 0100755 becomes 0755. Without this the new
  // file might not be executable.
  auto written = write_file_atomically(target, bytes, info.st_mode & 07777);
  if (!written) return fail("cannot replace " + target.string() + ": " + written.error());
  return {};
}

}  // namespace pravik::shell::plugins
