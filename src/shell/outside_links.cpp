#include "src/shell/outside_links.h"

#include "platform/base/text.h"
#include "platform/url/local_host.h"
#include "platform/url/url.h"
#include "src/shell/app_state.h"

namespace quorvane {

Status open_external(std::string_view url, UrlOpener& opener) {
  if (!is_valid_utf8(url)) return Failure{kLinkNotOpened};
  const auto parsed = parse_url(trim_white_space(url));
  if (!parsed) return Failure{kLinkNotOpened};
  if (parsed->scheme() != "http" && parsed->scheme() != "https") return Failure{kLinkNotOpened};
  if (!parsed->username().empty() || !parsed->password().empty()) return Failure{kLinkNotOpened};
  // Any address of this machine, not only the usual spellings: a local service opened in the
  // browser would get the user's trust in our link.
  if (parsed->host().empty() || names_this_machine(*parsed)) return Failure{kLinkNotOpened};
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
