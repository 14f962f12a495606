// The JSON bodies of the account requests.

#include "desktop/bridge/request_bodies.hpp"

#include "proto/requests.hpp"

namespace korvel::desktop::bridge {

boost::json::object login_request_body(std::string_view username, std::string_view password) {
  boost::json::object body;
  body.reserve(2);
  proto::json_put_string(body, "username", username);
  proto::json_put_string(body, "password", password);
  return body;
}

boost::json::object register_request_body(std::string_view username, std::string_view password,
                                          std::string_view display_name,
                                          const std::optional<std::string>& invite_code) {
  boost::json::object body;
  body.reserve(invite_code ? 4 : 3);
  proto::json_put_string(body, "username", username);
  proto::json_put_string(body, "password", password);
  proto::json_put_string(body, "displayName", display_name);
  if (invite_code) proto::json_put_string(body, "inviteCode", *invite_code);
  return body;
}

}  // namespace korvel::desktop::bridge
