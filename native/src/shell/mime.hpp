#pragma once

#include <string_view>

namespace pravik::shell {

// The MIME type for a file name by its extension (case-insensitive);
// "application/octet-stream" when unknown.
std::string_view mime_type_for(std::string_view path);

}  // namespace pravik::shell
