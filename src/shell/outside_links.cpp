#include "src/shell/outside_links.h"

#include "platform/base/text.h"
#include "platform/desktop/command_arguments.h"
#include "platform/url/url.h"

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

void open_external_command(const nlohmann::json& args, const desktop::CommandResponder& responder,
                           UrlOpener& opener) {
  auto url = desktop::read_text_argument("open_external", args, "url");
  if (!url) return responder.reject(url.error());
  auto opened = open_external(*url, opener);
  if (!opened) return responder.reject(opened.error());
  responder.resolve(nullptr);
}

}  // namespace quorvane
