/*
 * Sends single HTTP requests through libcurl and returns the reply or a classified error. The
 * client's send checks address, method and headers before any network use, then sets up a fresh
 * curl handle and runs the transfer. During it curl calls on_header and on_body, which feed an
 * Exchange; that object collects the head, undoes gzip, enforces the body limit and fills either
 * the reply or the caller's sink. Afterwards send combines curl's result code with the flags the
 * Exchange raised. Clients using the built-in roots share one certificate store, held by reference
 * count.
 */
#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <charconv>
#include <mutex>

#include "platform/base/large_buffer.h"
#include "platform/base/text.h"
#include "platform/http/builtin_roots.h"
#include "platform/http/gzip_decoder.h"
#include "platform/http/http_client.h"

#ifndef QUORVANE_VERSION
#define QUORVANE_VERSION "0"
#endif

namespace quorvane {
namespace {

// Accepts the characters HTTP allows in a method or header name. Blanks, colons, line breaks and
// the empty string fail, so a checked name cannot run into the value or begin another line.
bool is_token(std::string_view s) {
  if (s.empty()) return false;
  for (unsigned char c : s) {
    const bool ok =
        (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
        std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

// A value may not carry line breaks or other control bytes: they would split or end the header.
bool is_field_value(std::string_view s) {
  for (unsigned char c : s) {
    if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
  }
  return true;
}

// Clients may be constructed on several threads at once; call_once makes the later ones wait until
// the global set-up has finished.
void initialise_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Returns a store the caller owns, or null when not one certificate could be added. A null store
// makes HTTPS connections fail in use_client_roots, so unreadable PEM text ends in refusal and not
// in some other set of roots.
X509_STORE* read_root_store(std::string_view pem) {
  X509_STORE* built = X509_STORE_new();
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  STACK_OF(X509_INFO)* infos =
      bio ? PEM_X509_INFO_read_bio(bio, nullptr, nullptr, nullptr) : nullptr;
  int added = 0;
  for (int i = 0; built && infos && i < sk_X509_INFO_num(infos); ++i) {
    X509_INFO* info = sk_X509_INFO_value(infos, i);
    // PEM text may also hold entries without a certificate, and these are skipped. The store takes
    // its own reference to each certificate, so the parsed list can be freed below.
    if (info->x509 && X509_STORE_add_cert(built, info->x509) == 1) ++added;
  }
  if (infos) sk_X509_INFO_pop_free(infos, X509_INFO_free);
  if (bio) BIO_free(bio);
  if (built && added == 0) {
    X509_STORE_free(built);
    built = nullptr;
  }
  return built;
}

// The built-in roots as one certificate store, read once for the whole process: reading the PEM
// text costs about 27 ms, which every HTTPS request would pay again with a fresh handle.
X509_STORE* builtin_root_store() {
  // Initialisation of a local static runs once even when threads race for it. The store's first
  // reference is kept until the process ends; clients add and drop their own.
  static X509_STORE* const store = read_root_store(builtin_root_certificates_pem());
  return store;
}

// Gives the connection exactly the client's roots. curl has loaded none of its own: its bundle
// file and directory are switched off, so the system's store never counts.
CURLcode use_client_roots(CURL*, void* ssl_ctx, void* store) {
  if (!store) return CURLE_SSL_CACERT_BADFILE;  // no roots: refuse every server
  // The set1 form takes an additional reference, so when curl frees the connection's context the
  // client's store lives on.
  SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_ctx), static_cast<X509_STORE*>(store));
  return CURLE_OK;
}

struct CurlEasy {
  CURL* handle = curl_easy_init();
  ~CurlEasy() {
    if (handle) curl_easy_cleanup(handle);
  }
};

struct CurlList {
  curl_slist* list = nullptr;
  ~CurlList() { curl_slist_free_all(list); }
  bool append(const std::string& line) {
    // On failure curl returns null and leaves the old list intact, so the member is replaced only
    // on success and the destructor still frees what was there.
    curl_slist* next = curl_slist_append(list, line.c_str());
    if (!next) return false;
    list = next;
    return true;
  }
};

struct CurlUrl {
  CURLU* handle = curl_url();
  ~CurlUrl() { curl_url_cleanup(handle); }
};

// The two allowed cases are kept apart because send installs the root store only for https.
enum class Address { refused, https, loopback_http };

// Whether the address is one this client may talk to: https anywhere, http to loopback only.
Address check_address(const std::string& url, bool allow_loopback_http) {
  // The text is parsed by curl's own URL parser, so the check and the transfer read the host
  // alike. No flags are given, so an address without a scheme is refused and not guessed at.
  CurlUrl parsed;
  if (!parsed.handle || curl_url_set(parsed.handle, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    return Address::refused;
  char* scheme = nullptr;
  char* host = nullptr;
  Address allowed = Address::refused;
  if (curl_url_get(parsed.handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
      curl_url_get(parsed.handle, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
    const std::string_view s(scheme);
    const std::string_view h(host);
    if (s == "https") {
      allowed = Address::https;
    } else if (s == "http" && allow_loopback_http &&
               (equals_ignoring_ascii_case(h, "localhost") || h == "127.0.0.1")) {
      allowed = Address::loopback_http;
    }
  }
  // Either pointer may still be null if a lookup failed, which curl_free accepts.
  curl_free(scheme);
  curl_free(host);
  return allowed;
}

// State of one transfer, living on the stack of send while curl's callbacks reach it by pointer.
// Header lines come first, and the first call of take then runs begin_body, which settles where
// the body goes and whether it is compressed. The sink is borrowed and may be null.
struct Exchange {
  Exchange(std::size_t body_limit, HttpBodySink* body_sink) : limit(body_limit), sink(body_sink) {}

  std::size_t limit;
  HttpBodySink* sink;
  HttpReply reply;
  bool head_complete = false;
  bool body_started = false;
  bool to_sink = false;   // the sink takes the body
  std::size_t taken = 0;  // decoded body bytes the sink had
  std::string decoded;    // gzip output on its way to the sink
  std::unique_ptr<GzipDecoder> gzip;
  bool too_large = false;
  bool corrupt = false;

  void begin_body() {
    body_started = true;
    to_sink = sink && sink->begin(reply);
    const std::string* coding = reply.header("content-encoding");
    if (coding) {
      const std::string_view c = trim_blanks_and_tabs(*coding);
      if (equals_ignoring_ascii_case(c, "gzip") || equals_ignoring_ascii_case(c, "x-gzip")) {
        gzip = std::make_unique<GzipDecoder>();
        // Leaves before the reservation below because Content-Length counts compressed bytes here
        // and says little about the decoded size.
        return;
      }
    }
    // Size the buffer once when the length is announced, so a large body is never copied
    // while growing.
    const std::string* length = reply.header("content-length");
    if (length && !to_sink) {
      const std::string_view text = trim_blanks_and_tabs(*length);
      unsigned long long n = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
      // Only a header that is a number to its last character counts. The reservation is capped at
      // one byte past the limit, so an announced 5000 against a limit of 1000 reserves for 1001.
      // It is merely a hint; take still enforces the limit on what really arrives.
      if (ec == std::errc() && end == text.data() + text.size()) {
        reserve_large_buffer(reply.body, static_cast<std::size_t>(std::min<unsigned long long>(
                                             n, static_cast<unsigned long long>(limit) + 1)));
      }
    }
  }

  // Takes one piece of the body as it came from the network. False stops the transfer, with
  // too_large or corrupt telling send why.
  bool take(const char* data, std::size_t size) {
    if (!body_started) begin_body();
    if (to_sink) return pass_on(data, size);
    if (gzip) {
      switch (gzip->feed(data, size, reply.body, limit)) {
        case GzipDecoder::Outcome::ok:
          return true;
        case GzipDecoder::Outcome::too_large:
          too_large = true;
          return false;
        case GzipDecoder::Outcome::corrupt:
          corrupt = true;
          return false;
      }
    }
    if (reply.body.size() + size > limit) {
      too_large = true;
      return false;
    }
    reply.body.append(data, size);
    return true;
  }

  // Hands the decoded bytes to the sink, within the limit.
  bool pass_on(const char* data, std::size_t size) {
    std::string_view bytes(data, size);
    if (gzip) {
      decoded.clear();
      // The buffer is emptied for each piece, so the decoder gets what is left of the limit. In
      // take the body itself keeps growing, and the full limit is passed.
      const GzipDecoder::Outcome outcome = gzip->feed(data, size, decoded, limit - taken);
      if (outcome == GzipDecoder::Outcome::corrupt) {
        corrupt = true;
        return false;
      }
      too_large = outcome == GzipDecoder::Outcome::too_large;
      if (too_large) return false;
      bytes = decoded;
    } else if (size > limit - taken) {
      // With a limit of 1000 and 900 bytes taken, a piece of 101 is refused whole and the sink
      // sees none of it. Subtracting avoids the sum of taken and size, which could wrap.
      too_large = true;
      return false;
    }
    taken += bytes.size();
    // Compressed input can yield no output yet, for instance when a piece holds only part of the
    // gzip header.
    if (!bytes.empty()) sink->take(bytes);
    return true;
  }

  void header_line(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
      // A new head: an interim 1xx head before it is forgotten.
      reply.headers.clear();
      // Cleared so that a connection lost after an interim head does not pass for a complete
      // reply.
      head_complete = false;
      // "HTTP/1.1 200 OK": the status is known to a sink before the body comes.
      const std::size_t space = line.find(' ');
      int status = 0;
      // Needs three characters after the blank: in "HTTP/1.1 200" the blank is at 8 and the size
      // is 12, just enough. Anything shorter leaves the status at 0.
      if (space != std::string_view::npos && line.size() >= space + 4) {
        std::from_chars(line.data() + space + 1, line.data() + space + 4, status);
      }
      reply.status = status;
      return;
    }
    const std::string_view trimmed = trim_blanks_and_tabs(line);
    if (trimmed.empty()) {
      head_complete = true;
      return;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    // Repeated names are kept as separate entries in order of arrival; HttpReply::header finds the
    // first.
    reply.headers.push_back({std::string(line.substr(0, colon)),
                             std::string(trim_blanks_and_tabs(line.substr(colon + 1)))});
  }
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const std::size_t n = size * count;
  // A count other than n makes curl abort with a write error. kind_of has no case for that code,
  // so send takes the real reason from the exchange's flags.
  return exchange->take(data, n) ? n : 0;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const std::size_t n = size * count;
  // curl passes one header line at a time without a terminating zero, so the length has to travel
  // with it.
  exchange->header_line(std::string_view(data, n));
  return n;
}

// Sorts curl's result codes into the kinds callers tell apart. CURLE_SSL_CACERT_BADFILE, which
// use_client_roots returns when there is no store, comes out as tls. Codes not listed become
// internal.
HttpErrorKind kind_of(CURLcode code) {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return HttpErrorKind::refused_address;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return HttpErrorKind::name_lookup;
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      return HttpErrorKind::connection;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpErrorKind::timed_out;
    case CURLE_PARTIAL_FILE:
      return HttpErrorKind::body_interrupted;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_BAD_CONTENT_ENCODING:
      return HttpErrorKind::bad_reply;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
      return HttpErrorKind::tls;
    default:
      return HttpErrorKind::internal;
  }
}

// Holds the options and one reference to a root store for its lifetime. Each send builds its own
// handle, header list and Exchange, so calls have no transfer state in common.
class CurlHttpClient final : public HttpClient {
 public:
  explicit CurlHttpClient(HttpClientOptions options) : options_(std::move(options)) {
    initialise_curl_once();
    if (options_.trusted_roots_pem.empty()) {
      roots_ = builtin_root_store();
      // The extra reference lets the destructor free the store in the same way whether it is the
      // shared one or the client's own.
      if (roots_) X509_STORE_up_ref(roots_);
    } else {
      // Roots given by the caller replace the built-in ones entirely; there is no falling back if
      // they cannot be read.
      roots_ = read_root_store(options_.trusted_roots_pem);
    }
  }
  ~CurlHttpClient() override {
    if (roots_) X509_STORE_free(roots_);
  }
  // A copied pointer would come without a reference of its own and be freed twice.
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  using HttpClient::send;
  Result<HttpReply, HttpError> send(const HttpRequest& request, HttpBodySink* sink) const override {
    const Address address = check_address(request.url, options_.allow_loopback_http);
    if (address == Address::refused) return Failure{HttpError{HttpErrorKind::refused_address}};
    if (!is_token(request.method)) return Failure{HttpError{HttpErrorKind::refused_header}};

    // Declared before the easy handle and so destroyed after it, because curl keeps the list's
    // pointer and does not copy the lines.
    CurlList headers;
    bool has_content_type = false;
    for (const HttpHeader& h : request.headers) {
      if (!is_token(h.name) || !is_field_value(h.value))
        return Failure{HttpError{HttpErrorKind::refused_header}};
      if (equals_ignoring_ascii_case(h.name, "content-type")) has_content_type = true;
      // "Name;" is how curl is told to send a header with an empty value.
      if (!headers.append(h.value.empty() ? h.name + ";" : h.name + ": " + h.value))
        return Failure{HttpError{HttpErrorKind::internal}};
    }
    // curl would otherwise add a form content type to every body and wait for 100-continue.
    if (request.body && !has_content_type && !headers.append("Content-Type:"))
      return Failure{HttpError{HttpErrorKind::internal}};
    // Asking for gzip through a plain header leaves curl's own decoding off. The Exchange
    // therefore sees the compressed bytes and can hold the decoded size to the limit.
    if (!headers.append("Expect:") || !headers.append("accept-encoding: gzip"))
      return Failure{HttpError{HttpErrorKind::internal}};

    CurlEasy easy;
    if (!easy.handle) return Failure{HttpError{HttpErrorKind::internal}};
    CURL* h = easy.handle;
    Exchange exchange(options_.body_limit, sink);

    bool set_ok = true;
    // After one option fails the rest are skipped, and the single test before the transfer catches
    // it. Redirects are not followed, since check_address has judged only the first address; a 3xx
    // reply goes back to the caller as it is.
    auto set = [&](CURLoption option, auto value) {
      set_ok = set_ok && curl_easy_setopt(h, option, value) == CURLE_OK;
    };
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_URL, request.url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set(CURLOPT_PROXY, "");
    set(CURLOPT_NOPROXY, "*");
    set(CURLOPT_FORBID_REUSE, 1L);
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(options_.overall_timeout.count()));
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connect_timeout.count()));
    set(CURLOPT_USERAGENT, http_user_agent().data());
    set(CURLOPT_HTTPHEADER, headers.list);
    set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
    // curl does not copy the body, so request.body must stay unchanged until the transfer ends.
    // The size is given explicitly because the data may contain zero bytes.
    if (request.body) {
      set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
      set(CURLOPT_POSTFIELDS, request.body->data());
    } else {
      set(CURLOPT_HTTPGET, 1L);
    }
    // Only the built-in roots: no system bundle, no system directory.
    set(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
    set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    if (address == Address::https) {
      set(CURLOPT_SSL_CTX_FUNCTION, &use_client_roots);
      set(CURLOPT_SSL_CTX_DATA, static_cast<void*>(roots_));
    }
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    set(CURLOPT_WRITEFUNCTION, &on_body);
    set(CURLOPT_WRITEDATA, &exchange);
    set(CURLOPT_HEADERFUNCTION, &on_header);
    set(CURLOPT_HEADERDATA, &exchange);
    if (!set_ok) return Failure{HttpError{HttpErrorKind::internal}};

    const CURLcode code = curl_easy_perform(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // An interim 1xx status does not count as an answer, even if its head was complete.
    const bool head = exchange.head_complete && status >= 200;
    if (code != CURLE_OK) {
      HttpErrorKind kind = kind_of(code);
      // A stop requested by on_body reaches this point as internal, so the flags override it with
      // the actual cause. The head flag and status tell the caller whether the server had answered
      // before the failure.
      if (exchange.too_large) kind = HttpErrorKind::too_large;
      if (exchange.corrupt) kind = HttpErrorKind::bad_reply;
      return Failure{HttpError{kind, head, head ? static_cast<int>(status) : 0}};
    }
    if (!head) return Failure{HttpError{HttpErrorKind::bad_reply, false}};
    // curl can deliver every announced byte while the gzip stream inside is cut short, so its end
    // is checked separately. A reply without body bytes has no decoder and passes.
    if (exchange.gzip && exchange.body_started && !exchange.gzip->complete())
      return Failure{HttpError{HttpErrorKind::body_interrupted, true, static_cast<int>(status)}};
    exchange.reply.status = static_cast<int>(status);
    // The move is spelled out because a member of a local is not moved implicitly on return, and
    // the body may be large.
    return std::move(exchange.reply);
  }

 private:
  HttpClientOptions options_;
  X509_STORE* roots_ = nullptr;  // shared with every connection; null refuses every server
};

}  // namespace

// The pointer leads into the headers vector and is valid only until that changes. With repeated
// names the first one wins.
const std::string* HttpReply::header(std::string_view name) const {
  for (const HttpHeader& h : headers) {
    if (equals_ignoring_ascii_case(h.name, name)) return &h.value;
  }
  return nullptr;
}

std::string_view http_error_kind_name(HttpErrorKind kind) {
  switch (kind) {
    case HttpErrorKind::refused_address:
      return "refused_address";
    case HttpErrorKind::refused_header:
      return "refused_header";
    case HttpErrorKind::name_lookup:
      return "name_lookup";
    case HttpErrorKind::connection:
      return "connection";
    case HttpErrorKind::tls:
      return "tls";
    case HttpErrorKind::timed_out:
      return "timed_out";
    case HttpErrorKind::too_large:
      return "too_large";
    case HttpErrorKind::bad_reply:
      return "bad_reply";
    case HttpErrorKind::body_interrupted:
      return "body_interrupted";
    case HttpErrorKind::internal:
      return "internal";
  }
  // Answers for a value outside the enumeration; the switch has no default, so compilers can warn
  // about a kind left without a case.
  return "internal";
}

std::string_view http_user_agent() {
  // The view covers a string literal, whose terminating zero send relies on when it passes data()
  // to curl.
  return "Quorvane-Desktop/" QUORVANE_VERSION;
}

std::unique_ptr<HttpClient> make_http_client(HttpClientOptions options) {
  return std::make_unique<CurlHttpClient>(std::move(options));
}

}  // namespace quorvane
