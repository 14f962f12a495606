#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QObject>
#include <QPalette>

class QQmlEngine;
class QJSEngine;

namespace korvel::desktop {

// The program's own colours on the Basic style of Qt Quick Controls.
QPalette theme_palette(bool dark);

// Switches the whole program to the dark or the light palette: widgets through the
// application palette, QML through the Theme singleton; open windows follow at once.
void apply_theme(bool dark);

// The current palette for QML, which binds the window's palette roles to it (the Basic
// style keeps a palette of its own and does not read the application's).
class Theme : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  Q_PROPERTY(bool isDark READ is_dark NOTIFY changed)
  Q_PROPERTY(QColor window READ window NOTIFY changed)
  Q_PROPERTY(QColor windowText READ window_text NOTIFY changed)
  Q_PROPERTY(QColor base READ base NOTIFY changed)
  Q_PROPERTY(QColor alternateBase READ alternate_base NOTIFY changed)
  Q_PROPERTY(QColor text READ text NOTIFY changed)
  Q_PROPERTY(QColor placeholderText READ placeholder_text NOTIFY changed)
  Q_PROPERTY(QColor button READ button NOTIFY changed)
  Q_PROPERTY(QColor buttonText READ button_text NOTIFY changed)
  Q_PROPERTY(QColor brightText READ bright_text NOTIFY changed)
  Q_PROPERTY(QColor highlight READ highlight NOTIFY changed)
  Q_PROPERTY(QColor highlightedText READ highlighted_text NOTIFY changed)
  Q_PROPERTY(QColor link READ link NOTIFY changed)
  Q_PROPERTY(QColor toolTipBase READ tool_tip_base NOTIFY changed)
  Q_PROPERTY(QColor toolTipText READ tool_tip_text NOTIFY changed)
  Q_PROPERTY(QColor light READ light NOTIFY changed)
  Q_PROPERTY(QColor midlight READ midlight NOTIFY changed)
  Q_PROPERTY(QColor mid READ mid NOTIFY changed)
  Q_PROPERTY(QColor dark READ dark NOTIFY changed)
  Q_PROPERTY(QColor shadow READ shadow NOTIFY changed)
  Q_PROPERTY(QColor mutedText READ muted_text NOTIFY changed)

 public:
  static Theme* instance();
  static Theme* create(QQmlEngine* engine, QJSEngine* script_engine);

  bool is_dark() const { return dark_; }
  void set_dark(bool dark);

  QColor window() const { return role(QPalette::Window); }
  QColor window_text() const { return role(QPalette::WindowText); }
  QColor base() const { return role(QPalette::Base); }
  QColor alternate_base() const { return role(QPalette::AlternateBase); }
  QColor text() const { return role(QPalette::Text); }
  QColor placeholder_text() const { return role(QPalette::PlaceholderText); }
  QColor button() const { return role(QPalette::Button); }
  QColor button_text() const { return role(QPalette::ButtonText); }
  QColor bright_text() const { return role(QPalette::BrightText); }
  QColor highlight() const { return role(QPalette::Highlight); }
  QColor highlighted_text() const { return role(QPalette::HighlightedText); }
  QColor link() const { return role(QPalette::Link); }
  QColor tool_tip_base() const { return role(QPalette::ToolTipBase); }
  QColor tool_tip_text() const { return role(QPalette::ToolTipText); }
  QColor light() const { return role(QPalette::Light); }
  QColor midlight() const { return role(QPalette::Midlight); }
  QColor mid() const { return role(QPalette::Mid); }
  QColor dark() const { return role(QPalette::Dark); }
  QColor shadow() const { return role(QPalette::Shadow); }
  QColor muted_text() const { return palette_.color(QPalette::Disabled, QPalette::Text); }

 signals:
  void changed();

 private:
  Theme();
  QColor role(QPalette::ColorRole r) const { return palette_.color(QPalette::Active, r); }

  bool dark_ = true;
  QPalette palette_;
};

}  // namespace korvel::desktop
