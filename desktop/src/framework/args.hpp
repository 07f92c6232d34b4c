#pragma once
// Reads a command's arguments from the page's JSON object by their camelCase names. Every
// error names the command and the argument.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/ipc.hpp"

namespace corvane {

class Args {
 public:
  Args(std::string_view command, const IpcArgs& args);

  Result<bool> boolean(std::string_view key) const;
  Result<std::string> text(std::string_view key) const;
  // Missing or null give no value.
  Result<std::optional<std::string>> optional_text(std::string_view key) const;
  Result<std::optional<bool>> optional_boolean(std::string_view key) const;
  Result<std::uint64_t> unsigned_integer(std::string_view key) const;
  Result<std::vector<std::string>> texts(std::string_view key) const;
  // A value of any JSON type, not copied; missing gives null.
  const Json& any(std::string_view key) const;
  Result<Channel> channel(std::string_view key, const IpcCall& call) const;
  // The raw body, for commands that take bytes.
  Result<RawBody> raw_body() const;

  // An argument error for this command, for checks the caller makes itself.
  Error invalid(std::string_view key, std::string_view why) const;

 private:
  Result<const Json*> field(std::string_view key) const;

  std::string command_;
  const IpcArgs& args_;
};

}  // namespace corvane
