#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace pravik::shell {

// Visible: the system's title bar. Transparent and Overlay: no system title bar; the page reaches
// the top edge and draws its own title area (on Linux both are client-side decorations without a
// header bar, which keeps the resize border and the minimum size).
enum class TitleBarStyle { Visible, Transparent, Overlay };

struct Rgba {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;
};

struct Size {
  int width = 0;
  int height = 0;
};

struct WindowConfig {
  std::string label = "main";
  std::string start_page = "index.html";  // relative to the page's own origin
  std::string title;
  bool title_hidden = false;
  Size inner_size{800, 600};
  Size min_inner_size{0, 0};  // 0 × 0: none
  TitleBarStyle title_bar_style = TitleBarStyle::Visible;
  Rgba background{255, 255, 255, 255};
  bool developer_tools = false;
};

// An ordered list of directives, each with one source text.
class ContentSecurityPolicy {
 public:
  ContentSecurityPolicy() = default;
  explicit ContentSecurityPolicy(std::vector<std::pair<std::string, std::string>> directives)
      : directives_(std::move(directives)) {}

  const std::vector<std::pair<std::string, std::string>>& directives() const { return directives_; }

  // The header value, with `script_sources` appended to script-src (when there is one).
  std::string header_value(std::span<const std::string> script_sources = {}) const;

 private:
  std::vector<std::pair<std::string, std::string>> directives_;
};

// Raw RGBA pixels, 8 bits a channel, row after row; `rgba` stays valid while the application runs.
struct WindowIcon {
  int width = 0;
  int height = 0;
  std::span<const std::uint8_t> rgba;
};

// A development build's page source: the window loads `url` and takes that URL's origin, and no
// other, as the application's own; `content_security_policy` applies to every document there.
struct DevServer {
  std::string url;
  ContentSecurityPolicy content_security_policy;
};

}  // namespace pravik::shell
