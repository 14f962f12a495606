/*
 * Keeps one shared output behind a mutex and passes each warning to it on the reporting thread.
 * Reporters copy the pointer under the lock, then call through it. A scoped capture installs an
 * output that fills its own store.
 */
#include "core/engine/diagnostics.hpp"

#include <utility>

namespace korvel::core {

namespace {

struct OutputSlot {
  std::mutex mutex;
  std::shared_ptr<const DiagnosticOutput> output;
};

OutputSlot& slot() {
  static OutputSlot instance;
  return instance;
}

}  // namespace

DiagnosticOutput set_diagnostic_output(DiagnosticOutput output) {
  // An empty function is stored as null, so reporting needs only a pointer test.
  auto next = output ? std::make_shared<const DiagnosticOutput>(std::move(output)) : nullptr;
  std::shared_ptr<const DiagnosticOutput> previous;
  {
    std::lock_guard lock(slot().mutex);
    previous = std::exchange(slot().output, std::move(next));
  }
  return previous ? *previous : DiagnosticOutput{};
}

void report_warning(std::string_view target, std::string message) {
  std::shared_ptr<const DiagnosticOutput> output;
  {
    std::lock_guard lock(slot().mutex);
    output = slot().output;
  }
  // The output runs outside the lock, so that it may report or replace itself.
  if (output) {
    (*output)(Diagnostic{DiagnosticLevel::Warning, std::string(target), std::move(message)});
  }
}

ScopedDiagnosticCapture::ScopedDiagnosticCapture() {
  // The lambda co-owns the store, since a report under way on another thread may still call it
  // after the capture is destroyed.
  previous_ = set_diagnostic_output([store = store_](const Diagnostic& diagnostic) {
    std::lock_guard lock(store->mutex);
    store->seen.push_back(diagnostic);
  });
}

ScopedDiagnosticCapture::~ScopedDiagnosticCapture() {
  // Nested captures must end in reverse order, or an ended capture's output is reinstalled.
  set_diagnostic_output(std::move(previous_));
}

std::vector<Diagnostic> ScopedDiagnosticCapture::diagnostics() const {
  std::lock_guard lock(store_->mutex);
  return store_->seen;
}

std::vector<std::string> ScopedDiagnosticCapture::messages(std::string_view target) const {
  std::vector<std::string> out;
  std::lock_guard lock(store_->mutex);
  for (const auto& diagnostic : store_->seen) {
    if (diagnostic.target == target) out.push_back(diagnostic.message);
  }
  return out;
}

}  // namespace korvel::core
