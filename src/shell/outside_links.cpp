#include "src/shell/outside_links.h"

#include "platform/base/text.h"
#include "platform/url/url.h"
#include "src/shell/app_state.h"

namespace quorvane {

Status open_external(std::string_view url, UrlOpener& opener) {
  if (!is_valid_utf8(url)) return Failure{kLinkNotOpened};
  const auto parsed = parse_url(trim_white_space(url));
  if (!parsed) return Failure{kLinkNotOpened};
  if (parsed->scheme() != "http" && parsed->scheme() != "https") return Failure{kLinkNotOpened};
  if (!parsed->username().empty() || !parsed->password().empty()) return Failure{kLinkNotOpened};
  // The parser has already written every spelling of these hosts (127.1, 0x7f.0.0.1, [::0:1])
  // in one form.
  const std::string_view host = parsed->host();
  if (host.empty() || host == "localhost" || host == "127.0.0.1" || host == "0.0.0.0" ||
      host == "[::1]") {
    return Failure{kLinkNotOpened};
  }
  if (!opener.open_url(parsed->href())) return Failure{kLinkNotOpened};
  return {};
}

void open_external_command(CommandCall call) {
  auto url = call.read_text("url");
  if (!url) return call.reject(url.error());
  const std::shared_ptr<UrlOpener>& opener = app_state(call.app()).opener;
  if (!opener) return call.reject(kLinkNotOpened);
  auto opened = open_external(*url, *opener);
  if (!opened) return call.reject(opened.error());
  call.resolve(nullptr);
}

}  // namespace quorvane
