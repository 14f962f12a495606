#pragma once

// The JSON bodies of the account requests, keys in the API's order. An optional key that is
// not given is left out, never written as null.

#include <boost/json/object.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace korvel::desktop::bridge {

// {"username", "password"}
boost::json::object login_request_body(std::string_view username, std::string_view password);

// {"username", "password", "displayName", "inviteCode" only when given}
boost::json::object register_request_body(std::string_view username, std::string_view password,
                                          std::string_view display_name,
                                          const std::optional<std::string>& invite_code);

}  // namespace korvel::desktop::bridge
