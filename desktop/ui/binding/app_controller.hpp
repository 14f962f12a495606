// The controller of the main window: it owns the app, runs the 40 ms pump, and owns one
// binding object per area of the views, which it hands to QML (each view component takes
// the bindings it needs as required properties). It keeps the views in step with the app:
// after every tick that changed something and after every action, each binding refreshes
// and signals only what differs.
//
// A new area is one more binding object: a QObject + Refreshable built with a
// BindingContext, created in the constructor, added to the refresh order and exposed as a
// CONSTANT property here.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <vector>

#include "desktop/app/state.hpp"
#include "desktop/ui/binding/auth_binding.hpp"
#include "desktop/ui/binding/binding_context.hpp"
#include "desktop/ui/binding/chat_binding.hpp"
#include "desktop/ui/binding/composer_binding.hpp"
#include "desktop/ui/binding/form_inputs.hpp"
#include "desktop/ui/binding/key_router.hpp"
#include "desktop/ui/binding/management_binding.hpp"
#include "desktop/ui/binding/modal_binding.hpp"
#include "desktop/ui/binding/nav_members_binding.hpp"
#include "desktop/ui/binding/nav_right_panel_binding.hpp"
#include "desktop/ui/binding/nav_sidebar_binding.hpp"
#include "desktop/ui/binding/rail_binding.hpp"
#include "desktop/ui/binding/root_binding.hpp"
#include "desktop/ui/binding/settings_binding.hpp"

class QQuickWindow;

namespace korvel::desktop::ui {

class AppController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the window launch")

  Q_PROPERTY(korvel::desktop::ui::RootBinding* root READ root CONSTANT)
  Q_PROPERTY(korvel::desktop::ui::ServerRailBinding* rail READ rail CONSTANT)
  Q_PROPERTY(korvel::desktop::ui::FormInputs* inputs READ inputs CONSTANT)
  Q_PROPERTY(korvel::desktop::ui::ComposerBinding* composer READ composer CONSTANT)
  Q_PROPERTY(korvel::desktop::ui::SettingsBinding* settings READ settings CONSTANT)
  Q_PROPERTY(korvel::desktop::ui::ManagementBinding* management READ management CONSTANT)
  Q_PROPERTY(korvel::desktop::ui::ModalBinding* modal READ modal CONSTANT)
  Q_PROPERTY(korvel::desktop::ui::AuthBinding* auth READ auth CONSTANT)
  Q_PROPERTY(korvel::desktop::ui::ChatBinding* chat READ chat CONSTANT)
  Q_PROPERTY(korvel::desktop::ui::ChannelSidebarBinding* sidebar READ sidebar CONSTANT)
  Q_PROPERTY(korvel::desktop::ui::MemberListBinding* members READ members CONSTANT)
  Q_PROPERTY(korvel::desktop::ui::RightPanelBinding* rightPanel READ right_panel CONSTANT)

 public:
  explicit AppController(std::unique_ptr<app::KorvelApp> app, QObject* parent = nullptr);
  ~AppController() override;

  app::KorvelApp& app() { return *app_; }
  const app::KorvelApp& app() const { return *app_; }

  RootBinding* root() const { return root_; }
  ServerRailBinding* rail() const { return rail_; }
  FormInputs* inputs() const { return inputs_; }
  ComposerBinding* composer() const { return composer_; }
  SettingsBinding* settings() const { return settings_; }
  ManagementBinding* management() const { return management_; }
  ModalBinding* modal() const { return modal_; }
  AuthBinding* auth() const { return auth_; }
  ChatBinding* chat() const { return chat_; }
  ChannelSidebarBinding* sidebar() const { return sidebar_; }
  MemberListBinding* members() const { return members_; }
  RightPanelBinding* right_panel() const { return right_panel_; }

  // Watches the main window: its key presses (Escape, Control+V) and its close, which the app
  // answers (hidden to the tray, or closed with every server disconnected).
  void attach_window(QQuickWindow* window);

  // Starts the pump: one tick 40 ms after the previous one ended, until the program quits.
  void start_pump();
  bool pump_running() const { return pump_.isActive(); }
  // One tick now, numbered after the last; true when it changed anything (the views
  // refreshed then).
  bool tick();
  std::uint64_t tick_count() const { return tick_count_; }

  // Brings every binding up to date with the app.
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void after_action();
  BindingContext context();

  std::unique_ptr<app::KorvelApp> app_;
  RootBinding* root_ = nullptr;
  ServerRailBinding* rail_ = nullptr;
  FormInputs* inputs_ = nullptr;
  ComposerBinding* composer_ = nullptr;
  SettingsBinding* settings_ = nullptr;
  ManagementBinding* management_ = nullptr;
  ModalBinding* modal_ = nullptr;
  AuthBinding* auth_ = nullptr;
  ChatBinding* chat_ = nullptr;
  ChannelSidebarBinding* sidebar_ = nullptr;
  MemberListBinding* members_ = nullptr;
  RightPanelBinding* right_panel_ = nullptr;
  KeyRouter* keys_ = nullptr;
  // In refresh order.
  std::vector<Refreshable*> bindings_;
  QTimer pump_;
  std::uint64_t tick_count_ = 0;
  bool refreshing_ = false;
  bool refresh_again_ = false;
};

}  // namespace korvel::desktop::ui
