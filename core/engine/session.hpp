#pragma once

// The seam between the engine and the task that runs one server's WebSocket session: what
// the engine sends the task (SessionCommand, over an unbounded channel), what the task
// reports back (SessionEvent, through its SessionEventSink), what the engine keeps of a
// running task (SessionHandle) and the requests waiting for their replies (PendingRequests).

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/engine/channels.hpp"
#include "core/engine/task_handle.hpp"
#include "core/model/error.hpp"
#include "core/model/records.hpp"
#include "proto/envelope.hpp"

namespace korvel::core {

class Engine;

struct SessionCommand {
  // Write this envelope to the server as one text frame.
  struct Send {
    proto::Envelope envelope;
  };
  // Close the connection and end the task.
  struct Shutdown {};

  std::variant<Send, Shutdown> value;
};

struct SessionEvent {
  // The task moved to Connecting, Connected, Reconnecting or Disconnected.
  struct ConnectionState {
    core::ConnectionState state;
  };
  // A server envelope arrived that the engine must apply. `more_ready`: further envelopes
  // that arrived with this one follow at once, the last of them without the flag, so that
  // the engine may apply them as one batch; a reporter may as well take each on its own.
  struct Envelope {
    proto::Envelope envelope;
    bool more_ready = false;
  };
  // The session ended for good; the text is the server's reason.
  struct Error {
    std::string message;
  };
  // One connection run has ended.
  struct Disconnected {};

  std::variant<ConnectionState, Envelope, Error, Disconnected> value;
};

// What a session task holds to report: it does not keep the engine alive, and its reports
// change the engine only while the server's record carries the same generation.
struct SessionEventSink {
  std::string server_id;
  std::weak_ptr<Engine> engine;
  std::uint64_t generation = 0;
  // The envelopes of a batch handed over so far, until the last one of it arrives. Shared by
  // the copies of the sink, as they report for the same task.
  std::shared_ptr<std::vector<proto::Envelope>> arriving =
      std::make_shared<std::vector<proto::Envelope>>();
};

// What the engine keeps of a running session task; shared by the server's record and by
// callers that are sending.
struct SessionHandle {
  SessionHandle(UnboundedSender<SessionCommand> commands_in, TaskHandle task_in)
      : commands(std::move(commands_in)), task(std::move(task_in)) {}

  UnboundedSender<SessionCommand> commands;
  std::mutex task_mutex;
  std::optional<TaskHandle> task;  // taken out once, when the task is shut down
};

// The reply a waiting request receives: the server's reply envelope or the error that
// ended the wait.
using ReplySlot = OneshotSender<CoreResult<proto::Envelope>>;

// The requests of one server that wait for their replies, by request id (the nonce).
struct PendingRequests {
  struct Waiter {
    std::uint64_t serial = 0;  // tells two waiters of the same id apart
    ReplySlot slot;
  };

  std::mutex mutex;
  std::unordered_map<std::string, Waiter> waiting;
  std::uint64_t next_serial = 1;
};

}  // namespace korvel::core
