#pragma once
// The shell reports failures with the program's one Result type.

#include "common/result.hpp"

namespace pravik::shell {
using pravik::Error;
using pravik::fail;
using pravik::Result;
}  // namespace pravik::shell
