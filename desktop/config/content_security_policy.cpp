/*
 * Builds the policy as pairs of directive and source list; only connect-src depends on the
 * arguments.
 */
#include "config/content_security_policy.hpp"

#include <string>

namespace corvane::config {

framework::CspPolicy content_security_policy(std::string_view backend_domain,
                                             std::string_view ipc_origin) {
  const std::string domain(backend_domain);
  const std::string connect = "'self' " + std::string(ipc_origin) + " blob: https://*." + domain +
                              " wss://*." + domain + " http://127.0.0.1:54421 ws://127.0.0.1:54421";
  return {
      {"base-uri", "'self'"},
      {"connect-src", connect},
      {"default-src", "'self'"},
      {"font-src", "'self' data:"},
      {"form-action", "'none'"},
      {"frame-src", "'none'"},
      {"img-src", "'self' data: blob:"},
      {"object-src", "'none'"},
      {"script-src", "'self' 'wasm-unsafe-eval'"},
      {"style-src", "'self' 'unsafe-inline'"},
      {"worker-src", "'self' blob:"},
  };
}

}  // namespace corvane::config
