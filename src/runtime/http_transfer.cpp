/*
 * Applies a TransferPlan to a libcurl easy handle, option by option; performing the transfer is
 * left to the caller. set_up_transfer runs the steps in order: limits and protocols, the request
 * itself, identity, callbacks, then TLS. Every option goes through set_option, which logs a
 * refusal in the words of the chosen log style. Only the request step can end the set-up; a
 * refusal in the other steps is logged and the set-up goes on. The style therefore decides more
 * than wording, because the report style is stricter about what may be refused.
 */
#include "runtime/http_transfer.h"

#include <strings.h>
#include <sys/stat.h>

#include <mutex>
#include <string_view>

#include "runtime/log.h"

namespace zavdash {
namespace {

constexpr long kOn = 1L;
constexpr long kVerifyHostName = 2L;  // the certificate must name the host
// Given to libcurl for the first request and again for redirects, so a redirect cannot lead to
// another scheme such as file or ftp.
constexpr char kAllowedProtocols[] = "http,https";
constexpr char kPemType[] = "PEM";
constexpr char kHeadMethod[] = "HEAD";

// Texts of a refused option, for the fetcher and for the trusted-time request.
struct OptionTexts {
  CURLoption option;
  const char* fetcher;
  const char* trusted_time;
};

// CURLOPT_PROGRESSFUNCTION is the form of progress call that the fetcher's callback has.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
constexpr CURLoption kProgressFunction = CURLOPT_PROGRESSFUNCTION;
#pragma GCC diagnostic pop

// log_refused searches this table by option. An option set anywhere below needs a row here, or its
// refusal goes unlogged in the fetcher and trusted-time styles.
constexpr OptionTexts kOptionTexts[] = {
    {CURLOPT_NOSIGNAL, "set CURLOPT_NOSIGNAL error", "fail to setopt NOSIGNAL!"},
    {CURLOPT_PROTOCOLS_STR, "set CURLOPT_PROTOCOLS_STR error", "fail to setopt PROTOCOLS_STR!"},
    {CURLOPT_REDIR_PROTOCOLS_STR, "set CURLOPT_REDIR_PROTOCOLS_STR error",
     "fail to setopt REDIR_PROTOCOLS_STR!"},
    {CURLOPT_URL, "set CURLOPT_URL error", "fail to setopt URL!"},
    {CURLOPT_USERAGENT, "set CURLOPT_USERAGENT error", "fail to setopt USERAGENT!"},
    {CURLOPT_PROXY, "set CURLOPT_PROXY error", "fail to setopt PROXY!"},
    {CURLOPT_COOKIE, "set CURLOPT_COOKIE error", "fail to setopt COOKIE!"},
    {CURLOPT_HTTPGET, "set CURLOPT_HTTPGET error", "fail to setopt HTTPGET!"},
    {CURLOPT_CUSTOMREQUEST, "set CURLOPT_CUSTOMREQUEST error", "fail to setopt CUSTOMREQUEST!"},
    {CURLOPT_NOBODY, "set CURLOPT_NOBODY error", "fail to setopt NOBODY!"},
    {CURLOPT_FORBID_REUSE, "set CURLOPT_FORBID_REUSE error", "fail to setopt FORBID_REUSE!"},
    {CURLOPT_DEBUGFUNCTION, "set CURLOPT_DEBUGFUNCTION error", "fail to setopt DEBUGFUNCTION!"},
    {CURLOPT_VERBOSE, "set CURLOPT_VERBOSE error", "fail to setopt VERBOSE!"},
    {CURLOPT_CONNECTTIMEOUT, "set CURLOPT_CONNECTTIMEOUT error", "fail to setopt CONNECTTIMEOUT!"},
    {CURLOPT_TIMEOUT, "set CURLOPT_TIMEOUT error", "fail to setopt TIMEOUT!"},
    {CURLOPT_MAXFILESIZE_LARGE, "set CURLOPT_MAXFILESIZE_LARGE error",
     "fail to setopt MAXFILESIZE_LARGE!"},
    {CURLOPT_FOLLOWLOCATION, "set CURLOPT_FOLLOWLOCATION error", "fail to setopt FOLLOWLOCATION!"},
    {CURLOPT_MAXREDIRS, "set CURLOPT_MAXREDIRS error", "fail to setopt MAXREDIRS!"},
    {CURLOPT_IPRESOLVE, "set CURLOPT_IPRESOLVE error", "fail to setopt IPRESOLVE!"},
    {CURLOPT_NOPROGRESS, "set CURLOPT_NOPROGRESS error", "fail to setopt NOPROGRESS!"},
    {CURLOPT_PROGRESSDATA, "set CURLOPT_PROGRESSDATA error", "fail to setopt PROGRESSDATA!"},
    {kProgressFunction, "set CURLOPT_RROGRESSFUNCTION error", "fail to setopt PROGRESSFUNCTION!"},
    {CURLOPT_HEADERFUNCTION, "set CURLOPT_HEADERFUNCTION error", "fail to setopt HEADERFUNCTION!"},
    {CURLOPT_HEADERDATA, "set CURLOPT_WRITEHEADER error", "fail to setopt WRITEHEADER!"},
    {CURLOPT_WRITEFUNCTION, "set CURLOPT_WRITEFUNCTION error", "fail to setopt WRITEFUNCTION!"},
    {CURLOPT_WRITEDATA, "set CURLOPT_WRITEDATA error", "fail to setopt WRITEDATA!"},
    {CURLOPT_PRIVATE, "set CURLOPT_PRIVATE error", "fail to setopt PRIVATE!"},
    {CURLOPT_SSL_VERIFYPEER, "set CURLOPT_VERIFYPEER error", "fail to setopt SSL_VERIFYPERR!"},
    {CURLOPT_SSL_VERIFYHOST, "set CURLOPT_VERIFYHOST error", "fail to setopt SSL_VERIFYHOST!"},
    {CURLOPT_SSLENGINE_DEFAULT, "set CURLOPT_SSLENGINE_DEFAULT error",
     "fail to setopt SSLENGINE_DEFAULT!"},
    {CURLOPT_CERTINFO, "set CURLOPT_CERTINFO error", "fail to setopt CERTINFO!"},
    {CURLOPT_SSLCERTTYPE, "set CURLOPT_SSLCERTTYPE error", "fail to setopt SSLCERTTYPE!"},
    {CURLOPT_SSLCERT, "set CURLOPT_SSLCERT error", "fail to setopt SSLCERT!"},
    // The fetcher reports the key type under the certificate type's text.
    {CURLOPT_SSLKEYTYPE, "set CURLOPT_SSLCERTTYPE error", "fail to setopt SSLKEYTYPE!"},
    {CURLOPT_SSLKEY, "set CURLOPT_SSLKEY error", "fail to setopt SSLKEY!"},
    {CURLOPT_CAINFO, "set CURLOPT_CAINFO error", "fail to setopt CAINFO!"},
    {CURLOPT_CAPATH, "set CURLOPT_CAPATH error", "fail to setopt CAPATH!"},
    {CURLOPT_KEYPASSWD, "set CURLOPT_KEYPASSWD error", "fail to setopt KEYPASSWD!"},
};

// The options whose refusal the DVB report names; any other is named by its number.
struct ReportOptionName {
  CURLoption option;
  const char* name;
};
constexpr ReportOptionName kReportOptionNames[] = {
    {CURLOPT_URL, "CURLOPT_URL"},
    {CURLOPT_VERBOSE, "CURLOPT_VERBOSE"},
    {CURLOPT_HTTPGET, "CURLOPT_HTTPGET"},
    {CURLOPT_IPRESOLVE, "CURLOPT_IPRESOLVE"},
    {CURLOPT_CAPATH, "CURLOPT_CAPATH"},
    {CURLOPT_CAINFO, "CURLOPT_CAINFO"},
    {CURLOPT_SSL_VERIFYPEER, "CURLOPT_SSL_VERIFYPEER"},
    {CURLOPT_SSL_VERIFYHOST, "CURLOPT_SSL_VERIFYHOST"},
};

// The lines of each style name the function that the style's readers know.
const char* style_function(TransferLogStyle style) {
  switch (style) {
    case TransferLogStyle::kFetcher:
      return "mpd_fecther_add_source";
    case TransferLogStyle::kTrustedTime:
      return "IZavDashPb_Get_FileFromServer";
    case TransferLogStyle::kReport:
      break;
  }
  return "DASHPb_serverAccess";
}

// An option outside the short name table is still logged, but by number: a refused CURLOPT_URL
// prints its name, a refused CURLOPT_NOBODY only its numeric value.
void log_refused_report(CURLoption option, CURLcode ret) {
  for (const ReportOptionName& named : kReportOptionNames) {
    if (named.option != option) continue;
    DASH_LOG_ERROR_AS(style_function(TransferLogStyle::kReport), "%s fail, ret = %d.\n", named.name,
                      static_cast<int>(ret));
    return;
  }
  DASH_LOG_ERROR_AS(style_function(TransferLogStyle::kReport), "CURLOPT %d fail, ret = %d.\n",
                    static_cast<int>(option), static_cast<int>(ret));
}

void log_refused(CURLoption option, TransferLogStyle style, CURLcode ret) {
  if (style == TransferLogStyle::kReport) {
    log_refused_report(option, ret);
    return;
  }
  for (const OptionTexts& texts : kOptionTexts) {
    if (texts.option != option) continue;
    const char* text = style == TransferLogStyle::kFetcher ? texts.fetcher : texts.trusted_time;
    DASH_LOG_ERROR_AS(style_function(style), "%s\n", text);
    return;
  }
}

// Sets one option; a refusal is logged with the style's text. `Value` must be the option's own
// type (long, curl_off_t, a text, a pointer or a callback).
template <typename Value>
bool set_option(CURL* easy, CURLoption option, Value value, TransferLogStyle style) {
  // curl_easy_setopt is variadic, so the compiler converts nothing to the type that libcurl reads.
  // This is why switches are passed as 1L and 0L and the body limit is cast to curl_off_t.
  const CURLcode ret = curl_easy_setopt(easy, option, value);
  if (ret == CURLE_OK) return true;
  log_refused(option, style, ret);
  return false;
}

// Verbose text that could carry a cookie, a proxy or server credential or a user name.
bool mentions_secret(std::string_view line) {
  static constexpr const char* kMarkers[] = {"cookie", "auth", "passw", "user", "@"};
  for (size_t at = 0; at < line.size(); ++at) {
    for (const char* marker : kMarkers) {
      const std::string_view wanted(marker);
      // The view is not NUL-terminated, so the remaining length is checked before strncasecmp may
      // read that many characters.
      if (line.size() - at >= wanted.size() &&
          strncasecmp(line.data() + at, marker, wanted.size()) == 0)
        return true;
    }
  }
  return false;
}

// libcurl's verbose output: only its own informational text reaches the debug log, never the
// headers or data that pass, nor any line that could carry a secret.
int forward_verbose_text(CURL*, curl_infotype type, char* data, size_t size, void*) {
  // Headers, body data and TLS data arrive under other info types and stop here. The result is 0
  // on every path, as libcurl requires of a debug callback.
  if (type != CURLINFO_TEXT || !log_kind_enabled(LogKind::kDebug)) return 0;
  std::string_view line(data, size);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // Checked after the line ends are trimmed, so a text made only of line breaks writes no empty
  // log line.
  if (line.empty() || mentions_secret(line)) return 0;
  DASH_LOG_DEBUG("%.*s\n", static_cast<int>(line.size()), line.data());
  return 0;
}

bool is_https(const char* url) { return strncasecmp(url, "https:", 6) == 0; }

// True when libcurl's verbose output goes to the debug log, never to standard error, and may
// therefore be turned on.
bool set_safety(CURL* easy, const TransferPlan& plan, TransferLogStyle style) {
  // Keeps libcurl from using signals for its timeouts, which matters in a process with several
  // threads.
  set_option(easy, CURLOPT_NOSIGNAL, kOn, style);
  set_option(easy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols, style);
  set_option(easy, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols, style);
  // The one result kept here. If the callback is refused, set_request leaves verbose output off,
  // since libcurl would otherwise write it to standard error.
  const bool verbose_to_log = set_option(easy, CURLOPT_DEBUGFUNCTION, &forward_verbose_text, style);
  // For this and the two limits below, zero or a negative value means that the option is not set
  // and libcurl's default holds.
  if (plan.connect_timeout_s > 0)
    set_option(easy, CURLOPT_CONNECTTIMEOUT, plan.connect_timeout_s, style);
  if (plan.overall_timeout_s > 0) set_option(easy, CURLOPT_TIMEOUT, plan.overall_timeout_s, style);
  if (plan.max_body_bytes > 0)
    set_option(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(plan.max_body_bytes),
               style);
  return verbose_to_log;
}

bool set_method(CURL* easy, const TransferPlan& plan, TransferLogStyle style) {
  if (!plan.head_request) return set_option(easy, CURLOPT_HTTPGET, kOn, style);
  // Each of the three options is tried before the results are joined, so one refusal does not keep
  // the later ones from being set or logged.
  const bool custom = set_option(easy, CURLOPT_CUSTOMREQUEST, kHeadMethod, style);
  // Tells libcurl not to wait for a body. Naming the method HEAD alone would leave it expecting
  // the bytes that Content-Length announces.
  const bool no_body = set_option(easy, CURLOPT_NOBODY, kOn, style);
  // Closes the connection after the HEAD request, so it is not kept for a later transfer.
  const bool no_reuse = set_option(easy, CURLOPT_FORBID_REUSE, kOn, style);
  return custom && no_body && no_reuse;
}

// The URL, verbose output, the method and IPv4-only resolution, in this order. A refused URL ends
// every set-up; the report's also ends at a refusal of any of the other three, which a download
// goes without.
bool set_request(CURL* easy, const TransferPlan& plan, TransferLogStyle style,
                 bool verbose_to_log) {
  // Checked here because set_tls later reads the scheme from plan.url without a test of its own.
  // The refusal is logged as if libcurl had returned it.
  if (plan.url == nullptr) {
    log_refused(CURLOPT_URL, style, CURLE_BAD_FUNCTION_ARGUMENT);
    return false;
  }
  if (!set_option(easy, CURLOPT_URL, plan.url, style)) return false;
  const bool ends_at_refusal = style == TransferLogStyle::kReport;
  // The order of the tests matters: without a log callback the option is not tried at all, and
  // that does not count as a refusal, even for the report.
  if (verbose_to_log && !set_option(easy, CURLOPT_VERBOSE, kOn, style) && ends_at_refusal)
    return false;
  if (!set_method(easy, plan, style) && ends_at_refusal) return false;
  // A refused IPv4 restriction gives false || false, so false, for the report, but false || true,
  // so true, for a download, which then goes on with libcurl's own choice of address family.
  return set_option(easy, CURLOPT_IPRESOLVE, static_cast<long>(CURL_IPRESOLVE_V4), style) ||
         !ends_at_refusal;
}

void set_identity(CURL* easy, const TransferPlan& plan, TransferLogStyle style) {
  if (plan.user_agent != nullptr) set_option(easy, CURLOPT_USERAGENT, plan.user_agent, style);
  if (plan.proxy != nullptr) set_option(easy, CURLOPT_PROXY, plan.proxy, style);
  if (plan.cookie != nullptr) set_option(easy, CURLOPT_COOKIE, plan.cookie, style);
  // libcurl does not follow redirects by default. With max_redirects 0 a 3xx reply is therefore
  // the final answer; with 3, up to three hops are followed.
  if (plan.max_redirects > 0) {
    set_option(easy, CURLOPT_FOLLOWLOCATION, kOn, style);
    set_option(easy, CURLOPT_MAXREDIRS, plan.max_redirects, style);
  }
}

void set_progress(CURL* easy, const TransferPlan& plan, TransferLogStyle style) {
  if (plan.progress_function == nullptr) return;
  // Progress calls are off by default in libcurl, so without this 0 the function set below would
  // not be called.
  set_option(easy, CURLOPT_NOPROGRESS, 0L, style);
  set_option(easy, CURLOPT_PROGRESSDATA, plan.progress_data, style);
  set_option(easy, kProgressFunction, plan.progress_function, style);
}

void set_callbacks(CURL* easy, const TransferPlan& plan, TransferLogStyle style) {
  set_progress(easy, plan, style);
  // Function and data pointer are set as a pair. Passed alone, the data pointer would reach
  // libcurl's default handling, which takes it for a FILE pointer; the same holds for the write
  // pair below.
  if (plan.header_function != nullptr) {
    set_option(easy, CURLOPT_HEADERFUNCTION, plan.header_function, style);
    set_option(easy, CURLOPT_HEADERDATA, plan.header_data, style);
  }
  if (plan.write_function != nullptr) {
    set_option(easy, CURLOPT_WRITEFUNCTION, plan.write_function, style);
    set_option(easy, CURLOPT_WRITEDATA, plan.write_data, style);
  }
  if (plan.private_data != nullptr) set_option(easy, CURLOPT_PRIVATE, plan.private_data, style);
}

// Only logs; the settings themselves are applied by set_tls. The report style stays silent, and
// the trusted-time style has a line for https only.
void announce_tls(bool https, TransferLogStyle style) {
  const char* function = style_function(style);
  if (style == TransferLogStyle::kReport) return;
  if (style == TransferLogStyle::kTrustedTime) {
    if (https) ZAVDASH_LOG(LogKind::kInfo, kCtrlTag, function, "https, SSL should set\n");
  } else if (https) {
    DASH_LOG_MAIN_AS(function, "HTTPS , set SSL information to CURL ... \n");
  } else {
    ZAVDASH_LOG(LogKind::kInfo, kCtrlTag, function,
                "HTTP , DO NOT set SSL information to CURL ... \n");
  }
}

// A CA path that cannot be examined is tried as a CA file.
void set_certificate_authority(CURL* easy, const std::string& path, TransferLogStyle style) {
  const char* function = style_function(style);
  struct stat status = {};
  // A failed stat is logged but does not return. The status was zeroed, so its mode is not a
  // directory and the path goes on to CURLOPT_CAINFO.
  if (stat(path.c_str(), &status) != 0) DASH_LOG_ERROR_AS(function, "stat error.\n");
  if (S_ISDIR(status.st_mode)) {
    // libcurl takes a directory of certificates and a single bundle file through different
    // options, so the kind of path decides which one is set.
    set_option(easy, CURLOPT_CAPATH, path.c_str(), style);
  } else {
    set_option(easy, CURLOPT_CAINFO, path.c_str(), style);
    if (style == TransferLogStyle::kFetcher)
      DASH_LOG_MAIN_AS(function, "g_common_ssl.pu1RootCert == %s\n", path.c_str());
  }
  if (style != TransferLogStyle::kReport)
    ZAVDASH_LOG(LogKind::kInfo, kCtrlTag, function, "SSL<3> -- g_common_ssl.pu1RootCert == %s\n",
                path.c_str());
}

// Certificate, key and pass phrase are independent: each is set only when its text is not empty.
// libcurl copies string options, so the c_str() pointers need to last only for the call.
void set_client_identity(CURL* easy, const TlsSettings& tls, TransferLogStyle style) {
  const char* function = style_function(style);
  if (!tls.client_cert.empty()) {
    set_option(easy, CURLOPT_SSLCERTTYPE, kPemType, style);
    set_option(easy, CURLOPT_SSLCERT, tls.client_cert.c_str(), style);
    ZAVDASH_LOG(LogKind::kInfo, kCtrlTag, function, "SSL<3> -- g_common_ssl.pu1ClientCert == %s\n",
                tls.client_cert.c_str());
  }
  if (!tls.client_key.empty()) {
    set_option(easy, CURLOPT_SSLKEYTYPE, kPemType, style);
    set_option(easy, CURLOPT_SSLKEY, tls.client_key.c_str(), style);
    ZAVDASH_LOG(LogKind::kInfo, kCtrlTag, function,
                "SSL<3> -- g_common_ssl.pu1ClientCertKey == %s\n", tls.client_key.c_str());
  }
  // The pass phrase goes to libcurl and nowhere else.
  if (!tls.key_password.empty())
    set_option(easy, CURLOPT_KEYPASSWD, tls.key_password.c_str(), style);
}

// Runs after set_request has accepted the URL, so plan.url is not null here.
void set_tls(CURL* easy, const TransferPlan& plan, TransferLogStyle style) {
  const bool https = is_https(plan.url);
  // Announced from the first URL alone: an http transfer that may be redirected logs that no TLS
  // settings are made, yet gets them below.
  announce_tls(https, style);
  // A redirect can take an http transfer to https; that hop gets the same settings.
  if (!https && plan.max_redirects <= 0) return;
  // Stands in for a plan without settings: all its texts are empty, so no client identity or CA
  // path is set, while both certificate checks are still turned on.
  static const TlsSettings kNoSettings;
  const TlsSettings& tls = plan.tls != nullptr ? *plan.tls : kNoSettings;
  set_option(easy, CURLOPT_SSL_VERIFYPEER, kOn, style);
  set_option(easy, CURLOPT_SSL_VERIFYHOST, kVerifyHostName, style);
  set_option(easy, CURLOPT_SSLENGINE_DEFAULT, kOn, style);
  // Makes libcurl collect details of the server's certificate chain, which can be read from the
  // handle after the transfer.
  set_option(easy, CURLOPT_CERTINFO, kOn, style);
  set_client_identity(easy, tls, style);
  // Without a root certificate, libcurl keeps the CA store it was built or configured with.
  if (!tls.root_cert.empty()) set_certificate_authority(easy, tls.root_cert, style);
}

}  // namespace

void initialise_http_once() {
  static std::once_flag once;
  // The flag is shared by the whole process, so a thread that arrives during the first call waits
  // until libcurl is initialised, and later calls return at once.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

bool set_up_transfer(CURL* easy, const TransferPlan& plan, TransferLogStyle style) {
  // Comes first because its result tells set_request whether verbose output may be turned on.
  const bool verbose_to_log = set_safety(easy, plan, style);
  // A false return leaves the handle partly set up: the limits and perhaps the URL are in place,
  // but no callbacks and no TLS settings, so it must not be performed as it is.
  if (!set_request(easy, plan, style, verbose_to_log)) return false;
  set_identity(easy, plan, style);
  set_callbacks(easy, plan, style);
  // Last, and without a result: a refused TLS option is logged, and the set-up still counts as
  // done.
  set_tls(easy, plan, style);
  return true;
}

}  // namespace zavdash
