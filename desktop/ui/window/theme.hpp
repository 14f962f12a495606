// The palette of the current theme: the ThemeColors singleton that every QML view reads,
// and the same colours as the application palette for widgets and the Basic style.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QVariantList>

#include "desktop/views/root/theme_colors.hpp"

class QQmlEngine;
class QJSEngine;

namespace korvel::desktop::ui {

// One rem in pixels: the window's root text size.
inline constexpr qreal kRemPixels = 16.0;

// The palette colour as Qt draws it, from the HSLA fractions.
QColor qt_color(const views::Hsla& colour);

// The theme's colours in the roles of a QPalette: what widgets (the file dialogs) and the
// Basic style of Qt Quick Controls draw with unless a view sets a colour itself.
QPalette theme_palette(bool dark);

// Switches the whole program to the dark or the light theme: the ThemeColors singleton and
// the application palette. Open windows follow at once.
void apply_theme(bool dark);

// The 23 palette colours of the current theme by slot name (`ThemeColors.text_dim`), all
// of them by slot number (`ThemeColors.colors[slot]`, for slots that view rules choose), the
// dark flag and the rem. One object for the whole process, switched live.
class ThemePalette : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(ThemeColors)
  QML_SINGLETON

  Q_PROPERTY(bool isDark READ is_dark NOTIFY changed)
  Q_PROPERTY(qreal rem READ rem CONSTANT)
  Q_PROPERTY(QVariantList colors READ colors NOTIFY changed)
  Q_PROPERTY(QColor background READ background NOTIFY changed)
  Q_PROPERTY(QColor panel READ panel NOTIFY changed)
  Q_PROPERTY(QColor control READ control NOTIFY changed)
  Q_PROPERTY(QColor hover READ hover NOTIFY changed)
  Q_PROPERTY(QColor selected READ selected NOTIFY changed)
  Q_PROPERTY(QColor field READ field NOTIFY changed)
  Q_PROPERTY(QColor text READ text NOTIFY changed)
  Q_PROPERTY(QColor text_secondary READ text_secondary NOTIFY changed)
  Q_PROPERTY(QColor text_muted READ text_muted NOTIFY changed)
  Q_PROPERTY(QColor text_dim READ text_dim NOTIFY changed)
  Q_PROPERTY(QColor border READ border NOTIFY changed)
  Q_PROPERTY(QColor border_strong READ border_strong NOTIFY changed)
  Q_PROPERTY(QColor accent READ accent NOTIFY changed)
  Q_PROPERTY(QColor accent_hover READ accent_hover NOTIFY changed)
  Q_PROPERTY(QColor accent_tint READ accent_tint NOTIFY changed)
  Q_PROPERTY(QColor on_accent READ on_accent NOTIFY changed)
  Q_PROPERTY(QColor danger READ danger NOTIFY changed)
  Q_PROPERTY(QColor success READ success NOTIFY changed)
  Q_PROPERTY(QColor warning READ warning NOTIFY changed)
  Q_PROPERTY(QColor status_online READ status_online NOTIFY changed)
  Q_PROPERTY(QColor status_idle READ status_idle NOTIFY changed)
  Q_PROPERTY(QColor status_dnd READ status_dnd NOTIFY changed)
  Q_PROPERTY(QColor status_offline READ status_offline NOTIFY changed)

 public:
  static ThemePalette* instance();
  static ThemePalette* create(QQmlEngine* engine, QJSEngine* script_engine);

  bool is_dark() const { return colours_.is_dark; }
  qreal rem() const { return kRemPixels; }
  void set_dark(bool dark);
  const views::ThemeColors& colours() const { return colours_; }

  QColor color(views::PaletteSlot slot) const { return qt_color(colours_[slot]); }
  QVariantList colors() const;

  QColor background() const { return color(views::PaletteSlot::background); }
  QColor panel() const { return color(views::PaletteSlot::panel); }
  QColor control() const { return color(views::PaletteSlot::control); }
  QColor hover() const { return color(views::PaletteSlot::hover); }
  QColor selected() const { return color(views::PaletteSlot::selected); }
  QColor field() const { return color(views::PaletteSlot::field); }
  QColor text() const { return color(views::PaletteSlot::text); }
  QColor text_secondary() const { return color(views::PaletteSlot::text_secondary); }
  QColor text_muted() const { return color(views::PaletteSlot::text_muted); }
  QColor text_dim() const { return color(views::PaletteSlot::text_dim); }
  QColor border() const { return color(views::PaletteSlot::border); }
  QColor border_strong() const { return color(views::PaletteSlot::border_strong); }
  QColor accent() const { return color(views::PaletteSlot::accent); }
  QColor accent_hover() const { return color(views::PaletteSlot::accent_hover); }
  QColor accent_tint() const { return color(views::PaletteSlot::accent_tint); }
  QColor on_accent() const { return color(views::PaletteSlot::on_accent); }
  QColor danger() const { return color(views::PaletteSlot::danger); }
  QColor success() const { return color(views::PaletteSlot::success); }
  QColor warning() const { return color(views::PaletteSlot::warning); }
  QColor status_online() const { return color(views::PaletteSlot::status_online); }
  QColor status_idle() const { return color(views::PaletteSlot::status_idle); }
  QColor status_dnd() const { return color(views::PaletteSlot::status_dnd); }
  QColor status_offline() const { return color(views::PaletteSlot::status_offline); }

 signals:
  void changed();

 private:
  ThemePalette();

  views::ThemeColors colours_;
};

}  // namespace korvel::desktop::ui
