#pragma once

#include <string_view>

#include "shell/application.hpp"

namespace pravik {

// The content security policy of release builds. `analytics_origin` joins connect-src when it is
// not empty (the analytics host is a setting that start-up will supply).
shell::ContentSecurityPolicy release_content_security_policy(std::string_view analytics_origin);

// The application configuration built into the program: the window "main" and the policy.
shell::AppConfig app_config(std::string_view analytics_origin);

}  // namespace pravik
