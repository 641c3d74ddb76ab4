#pragma once
// Internal to the shell: what the application, its handles and its window share.

#include "shell/application.hpp"

namespace pravik::shell {

class WebWindow;

struct Core {
  Core(AppConfig c, const AssetTable& a) : config(std::move(c)), assets(a) {}

  const AppConfig config;
  const AssetTable& assets;
  StateRegistry state;
  AssetScope scope;
  CommandRouter router;  // set up before run(), then only read
  SetupHook setup;
  WebWindow* window = nullptr;  // main thread only, set while run() runs
};

}  // namespace pravik::shell
