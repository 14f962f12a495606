// The theme's colours for QML and for the application palette.
#include "desktop/ui/window/theme.hpp"

#include <QGuiApplication>
#include <QJSEngine>

namespace korvel::desktop::ui {

using views::PaletteSlot;

// Hue is a fraction of the full turn, not degrees: 0.5 means 180 degrees.
QColor qt_color(const views::Hsla& colour) {
  return QColor::fromHslF(colour.h, colour.s, colour.l, colour.a);
}

// Fills the same roles for all three groups, so that none keeps a default colour. Disabled differs
// in just the text, button text and highlight roles.
QPalette theme_palette(bool dark) {
  const views::ThemeColors colours = views::theme_colors(dark);
  const auto c = [&](PaletteSlot slot) { return qt_color(colours[slot]); };
  QPalette palette;
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const bool disabled = group == QPalette::Disabled;
    const QColor text = disabled ? c(PaletteSlot::text_dim) : c(PaletteSlot::text_secondary);
    palette.setColor(group, QPalette::Window, c(PaletteSlot::background));
    palette.setColor(group, QPalette::WindowText, text);
    palette.setColor(group, QPalette::Base, c(PaletteSlot::field));
    palette.setColor(group, QPalette::AlternateBase, c(PaletteSlot::panel));
    palette.setColor(group, QPalette::Text, text);
    palette.setColor(group, QPalette::PlaceholderText, c(PaletteSlot::text_dim));
    palette.setColor(group, QPalette::Button, c(PaletteSlot::control));
    palette.setColor(group, QPalette::ButtonText,
                     disabled ? c(PaletteSlot::text_dim) : c(PaletteSlot::text));
    palette.setColor(group, QPalette::BrightText, c(PaletteSlot::on_accent));
    palette.setColor(group, QPalette::Highlight,
                     disabled ? c(PaletteSlot::border_strong) : c(PaletteSlot::accent));
    palette.setColor(group, QPalette::HighlightedText, c(PaletteSlot::on_accent));
    palette.setColor(group, QPalette::Link, c(PaletteSlot::accent_hover));
    palette.setColor(group, QPalette::LinkVisited, c(PaletteSlot::accent_hover));
    palette.setColor(group, QPalette::ToolTipBase, c(PaletteSlot::panel));
    palette.setColor(group, QPalette::ToolTipText, c(PaletteSlot::text));
    // Qt describes the roles from Light to Dark as shades for bevels. Here they carry the theme's
    // hover, selection and border slots, so a control that draws with Mid gets the border colour.
    palette.setColor(group, QPalette::Light, c(PaletteSlot::hover));
    palette.setColor(group, QPalette::Midlight, c(PaletteSlot::selected));
    palette.setColor(group, QPalette::Mid, c(PaletteSlot::border));
    palette.setColor(group, QPalette::Dark, c(PaletteSlot::border_strong));
    palette.setColor(group, QPalette::Shadow, QColor(0, 0, 0));
  }
  return palette;
}

// The application palette is replaced first, so handlers of the singleton's changed signal already
// find it new.
void apply_theme(bool dark) {
  QGuiApplication::setPalette(theme_palette(dark));
  ThemePalette::instance()->set_dark(dark);
}

// The palette starts dark, so a first set_dark(true) changes nothing and emits nothing.
ThemePalette::ThemePalette() : colours_(views::theme_colors(true)) {}

// Created on first use, by C++ or by QML, so a theme applied before any engine exists is the one
// QML later reads.
ThemePalette* ThemePalette::instance() {
  // Lives as long as the process, so that every QML engine shares the one palette.
  static ThemePalette* palette = new ThemePalette;
  return palette;
}

ThemePalette* ThemePalette::create(QQmlEngine* /*engine*/, QJSEngine* /*script_engine*/) {
  ThemePalette* palette = instance();
  // Without this the engine would own the singleton it got from its factory and delete it on
  // shutdown, while other engines and apply_theme still use it.
  QJSEngine::setObjectOwnership(palette, QJSEngine::CppOwnership);
  return palette;
}

void ThemePalette::set_dark(bool dark) {
  // Setting the current theme again returns here, which spares every colour binding a new
  // evaluation.
  if (dark == colours_.is_dark) return;
  // The colours must be replaced before the signal, because bindings read them back through the
  // getters while it is being emitted. The one signal covers all the colour properties and the
  // flag.
  colours_ = views::theme_colors(dark);
  emit changed();
}

// Keeps the order of the stored array, since QML indexes the list by slot number. Each read builds
// a new list.
QVariantList ThemePalette::colors() const {
  QVariantList list;
  list.reserve(static_cast<qsizetype>(views::kPaletteSlotCount));
  for (const views::Hsla& colour : colours_.colors) list.push_back(qt_color(colour));
  return list;
}

}  // namespace korvel::desktop::ui
