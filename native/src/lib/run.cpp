#include "lib/run.hpp"

#include <cstdio>

#include "dist_assets.hpp"
#include "lib/app_config.hpp"

namespace pravik {

int run() {
  // The analytics host arrives with the settings; until then connect-src goes without it.
  constexpr std::string_view analytics_origin{};
  shell::Application app(app_config(analytics_origin), dist_assets());
  app.on_command([](const std::string& name, boost::json::object, shell::Responder responder) {
    responder.reject("unknown command: " + name);
  });
  if (auto done = app.run(); !done) {
    std::fprintf(stderr, "error while running the application: %s\n", done.error().c_str());
    return 1;
  }
  return 0;
}

}  // namespace pravik
