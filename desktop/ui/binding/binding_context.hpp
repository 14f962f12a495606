// What every binding object is built with and what it does on a refresh.
#pragma once

#include <functional>
#include <utility>

#include "desktop/app/state.hpp"

namespace korvel::desktop::ui {

// The app, and the step that follows each action a binding object runs: the controller
// brings every binding up to date when the action asked for a render. All on the UI thread.
class BindingContext {
 public:
  BindingContext(app::KorvelApp& app, std::function<void()> after_action)
      : app_(app), after_action_(std::move(after_action)) {}

  app::KorvelApp& app() const { return app_; }

  // Runs one action of the app; the views follow when it asked for a render.
  template <class Action>
  void act(Action&& action) const {
    std::forward<Action>(action)(app_);
    after_action_();
  }

 private:
  app::KorvelApp& app_;
  std::function<void()> after_action_;
};

// A binding object brings its properties and lists up to date with the app and signals only
// what differs, so that a refresh that finds nothing new emits nothing.
class Refreshable {
 public:
  virtual ~Refreshable() = default;
  virtual void refresh() = 0;

 protected:
  Refreshable() = default;
  Refreshable(const Refreshable&) = default;
  Refreshable& operator=(const Refreshable&) = default;
};

// Stores `value` in `field`; true when it differed, so that the caller emits its signal.
template <class T, class U>
bool assign(T& field, U&& value) {
  if (field == value) return false;
  field = std::forward<U>(value);
  return true;
}

}  // namespace korvel::desktop::ui
