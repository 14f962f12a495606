#pragma once

// What every background operation shares: the context it owns, the saved-server lookup, the
// WebSocket request with its reply reading, the failure text and the one report.
//
// An operation is a coroutine on the core run time that produces a CoreResult of its value;
// `report_operation` awaits it and sends the one AppEvent that the operation's event maker
// builds from the outcome, whatever happens (an exception that escapes becomes an Internal
// error). Coroutine parameters are taken by value: a reference would outlive its caller.

#include <boost/json/object.hpp>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "core/engine/engine.hpp"
#include "core/engine/runtime.hpp"
#include "core/model/error.hpp"
#include "desktop/app/app_event.hpp"
#include "desktop/app/event_queue.hpp"
#include "desktop/app/notices.hpp"
#include "proto/envelope.hpp"
#include "proto/error.hpp"

namespace korvel::desktop::bridge {

// What an operation owns from its start until it ends; nothing of it is shared with the UI
// thread after the start.
struct OperationContext {
  std::shared_ptr<core::Engine> engine;
  app::AppEventSender events;
  std::string server_id;
};

// The value, or the text the user sees for the error (operation_error_text).
template <class T>
app::Outcome<T> outcome_of(core::CoreResult<T>&& result) {
  if (!result) return std::unexpected(app::operation_error_text(result.error()));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*result);
  }
}

// Awaits `work`; an exception that escapes it becomes an Internal error with its text.
template <class T>
core::Task<core::CoreResult<T>> without_exceptions(core::Task<core::CoreResult<T>> work) {
  try {
    co_return co_await std::move(work);
  } catch (const std::exception& failure) {
    co_return std::unexpected(core::CoreError::internal(failure.what()));
  } catch (...) {
    co_return std::unexpected(core::CoreError::internal(""));
  }
}

// Awaits `work` and sends the one event `make_event` builds from its outcome.
template <class T, class MakeEvent>
core::Task<void> report_operation(app::AppEventSender events, core::Task<core::CoreResult<T>> work,
                                  MakeEvent make_event) {
  core::CoreResult<T> result = co_await without_exceptions(std::move(work));
  app::Outcome<T> outcome = outcome_of(std::move(result));
  app::AppEvent event(make_event(std::move(outcome)));
  events.send(std::move(event));
}

// --- the saved server -------------------------------------------------------------------

// The saved server's address, looked up on the blocking pool: NotFound "Server not found:
// {id}", or the store's error.
core::Task<core::CoreResult<std::string>> saved_server_address(std::shared_ptr<core::Engine> engine,
                                                               std::string server_id);

// --- WebSocket requests -------------------------------------------------------------------

// Sends `op` with a fresh request id through the engine and waits for the reply: with a
// payload as the frame's d, without one through request_with_new_id (no d at all).
core::Task<core::CoreResult<proto::Envelope>> send_ws_request(
    std::shared_ptr<core::Engine> engine, std::string server_id, std::string op,
    std::optional<boost::json::object> payload);

template <class Record>
using ReplyDecoder = proto::ProtoResult<Record> (*)(const proto::Envelope&);

// The reply's d read as the record: Protocol "Missing payload for {op}" without d, Protocol
// "{op}: {error}" when it does not read.
template <class Record>
core::CoreResult<Record> read_reply(const proto::Envelope& reply, ReplyDecoder<Record> decode) {
  auto record = decode(reply);
  if (!record) return std::unexpected(core::proto_error_to_core(record.error()));
  return std::move(*record);
}

// One WebSocket request operation: send, wait, read the reply and convert the record into
// the value reported.
template <class Record, class Value>
core::Task<core::CoreResult<Value>> ws_request(std::shared_ptr<core::Engine> engine,
                                               std::string server_id, std::string op,
                                               std::optional<boost::json::object> payload,
                                               ReplyDecoder<Record> decode,
                                               Value (*convert)(Record)) {
  auto reply = co_await send_ws_request(std::move(engine), std::move(server_id), std::move(op),
                                        std::move(payload));
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  auto record = read_reply(*reply, decode);
  if (!record) co_return std::unexpected(std::move(record.error()));
  co_return convert(std::move(*record));
}

}  // namespace korvel::desktop::bridge
