#pragma once

// The program's diagnostic facility: warnings under a target name ("korvel_core::ws" for the
// WebSocket sessions). Nothing is written anywhere unless an output is installed; the
// desktop installs none, tests install one to see what was reported.
//
//   korvel::core::ScopedDiagnosticCapture capture;
//   ... run a session ...
//   EXPECT_EQ(capture.messages(kWsDiagnosticTarget),
//             std::vector<std::string>{"WebSocket HELLO timeout; reconnecting"});

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::core {

inline constexpr std::string_view kWsDiagnosticTarget = "korvel_core::ws";
// Local-store failures that the engine goes on without (a server event still applies when
// its cache write fails): one warning each, naming the operation and the error.
inline constexpr std::string_view kStoreDiagnosticTarget = "korvel_core::storage";

enum class DiagnosticLevel : std::uint8_t { Warning };

struct Diagnostic {
  DiagnosticLevel level = DiagnosticLevel::Warning;
  std::string target;
  std::string message;

  bool operator==(const Diagnostic&) const = default;
};

// Called on whichever thread reports, one diagnostic at a time per reporting thread; it must
// be safe to call from any thread.
using DiagnosticOutput = std::function<void(const Diagnostic&)>;

// Installs `output` (an empty one makes the facility silent again) and gives back the one it
// replaces.
DiagnosticOutput set_diagnostic_output(DiagnosticOutput output);

void report_warning(std::string_view target, std::string message);

// Collects every diagnostic reported during its lifetime, and puts the previous output back
// when it goes.
class ScopedDiagnosticCapture {
 public:
  ScopedDiagnosticCapture();
  ~ScopedDiagnosticCapture();
  ScopedDiagnosticCapture(const ScopedDiagnosticCapture&) = delete;
  ScopedDiagnosticCapture& operator=(const ScopedDiagnosticCapture&) = delete;

  std::vector<Diagnostic> diagnostics() const;
  // The messages reported under `target`, oldest first.
  std::vector<std::string> messages(std::string_view target) const;

 private:
  struct Store {
    mutable std::mutex mutex;
    std::vector<Diagnostic> seen;
  };
  std::shared_ptr<Store> store_ = std::make_shared<Store>();
  DiagnosticOutput previous_;
};

}  // namespace korvel::core
