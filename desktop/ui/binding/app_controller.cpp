// The pump, the refresh of every binding, and the main window's keys and close.
#include "desktop/ui/binding/app_controller.hpp"

#include <QEvent>
#include <QQuickWindow>
#include <algorithm>

#include "desktop/app/tick.hpp"
#include "desktop/ui/window/theme.hpp"

namespace korvel::desktop::ui {

AppController::AppController(std::unique_ptr<app::KorvelApp> app, QObject* parent)
    : QObject(parent), app_(std::move(app)) {
  root_ = new RootBinding(context(), this);
  rail_ = new ServerRailBinding(context(), this);
  inputs_ = new FormInputs(context(), this);
  keys_ = new KeyRouter(*root_, this);
  composer_ = new ComposerBinding(
      context(), [keys = keys_] { keys->paste_taken(); }, this);
  bindings_ = {root_, rail_, inputs_};
  // The dialogs and the sign-in screen refresh before the inputs, so that a dialog an action
  // opened exists when its input's focus request arrives.
  modal_ = new ModalBinding(context(), this);
  auth_ = new AuthBinding(context(), this);
  bindings_.insert(bindings_.begin() + 2, {modal_, auth_});
  // The chat pane too: the row an edit opened holds the input that the edit focuses.
  chat_ = new ChatBinding(context(), this);
  bindings_.insert(std::find(bindings_.begin(), bindings_.end(), inputs_), chat_);
  // The settings dialogs before the modal host, so that a dialog it loads finds its
  // content already up to date.
  settings_ = new SettingsBinding(context(), this);
  management_ = new ManagementBinding(context(), this);
  bindings_.insert(std::find(bindings_.begin(), bindings_.end(), modal_), {settings_, management_});

  // The navigation views before the inputs, so that the search panel a toggle showed holds
  // the field that the toggle focuses.
  sidebar_ = new ChannelSidebarBinding(context(), this);
  members_ = new MemberListBinding(context(), this);
  right_panel_ = new RightPanelBinding(context(), this);
  bindings_.insert(std::find(bindings_.begin(), bindings_.end(), inputs_),
                   {sidebar_, members_, right_panel_});

  // The ticks follow each other 40 ms apart, measured from the end of one to the next.
  pump_.setSingleShot(true);
  pump_.setInterval(static_cast<int>(app::kTickInterval.count()));
  connect(&pump_, &QTimer::timeout, this, [this] {
    tick();
    if (!app_->quitting) pump_.start();
  });

  // The views are created from these values.
  app_->take_render_request();
  refresh();
}

AppController::~AppController() {
  pump_.stop();
}

BindingContext AppController::context() {
  return BindingContext(*app_, [this] { after_action(); });
}

void AppController::attach_window(QQuickWindow* window) {
  window->installEventFilter(keys_);
  window->installEventFilter(this);
}

void AppController::start_pump() {
  pump_.start();
}

bool AppController::tick() {
  ++tick_count_;
  const bool changed = app::app_tick(*app_, tick_count_);
  if (changed) refresh();
  return changed;
}

void AppController::after_action() {
  if (app_->take_render_request()) refresh();
}

void AppController::refresh() {
  // A view that acts while it is being updated gets its refresh after this one.
  if (refreshing_) {
    refresh_again_ = true;
    return;
  }
  refreshing_ = true;
  do {
    refresh_again_ = false;
    app_->take_render_request();
    if (ThemePalette::instance()->is_dark() != app_->settings.dark_mode) {
      apply_theme(app_->settings.dark_mode);
    }
    for (Refreshable* binding : bindings_) binding->refresh();
  } while (refresh_again_);
  refreshing_ = false;
}

bool AppController::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close && qobject_cast<QQuickWindow*>(watched) != nullptr) {
    if (!app::on_window_should_close(*app_)) {
      // Kept running in the notification area, whose Show brings the window back.
      event->ignore();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace korvel::desktop::ui
