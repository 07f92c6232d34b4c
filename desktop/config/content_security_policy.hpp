#pragma once
// The web view's content-security policy: only the program's own code runs; connections go to
// the IPC bridge, blob URLs, the hosted backend and the loopback service only.

#include <string_view>

#include "framework/csp.hpp"

namespace corvane::config {

// `backend_domain` e.g. "example.co": every subdomain of it over HTTPS and WSS. `ipc_origin`
// the IPC bridge's origin, our own scheme's ("corvane://localhost").
framework::CspPolicy content_security_policy(std::string_view backend_domain,
                                             std::string_view ipc_origin);

}  // namespace corvane::config
