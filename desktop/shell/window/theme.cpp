/*
 * Builds the Qt palette for the dark or light look and hands it to both halves of the interface.
 * theme_palette turns a colour set into a QPalette, and apply_theme gives that to the application
 * for widgets and then tells the Theme singleton, whose changed signal makes QML bindings read
 * again. The singleton keeps its own palette and starts out dark, so applying dark first sets the
 * application palette but emits nothing.
 */
#include "desktop/shell/window/theme.hpp"

#include <QGuiApplication>
#include <QJSEngine>

namespace korvel::desktop {

namespace {

// Both sets below fill this by position, so a new or moved member needs the same change in each of
// them.
struct Colours {
  QColor window, surface, alternate, raised, text, muted, border, accent, accent_text, link, shadow;
};

const Colours kDark = {
    QColor(0x1f, 0x21, 0x25), QColor(0x2a, 0x2d, 0x32), QColor(0x25, 0x28, 0x2c),
    QColor(0x33, 0x36, 0x3c), QColor(0xe6, 0xe7, 0xea), QColor(0x8b, 0x8f, 0x97),
    QColor(0x3d, 0x41, 0x48), QColor(0x4a, 0x7d, 0xff), QColor(0xff, 0xff, 0xff),
    QColor(0x7a, 0xa5, 0xff), QColor(0x0e, 0x0f, 0x11),
};

const Colours kLight = {
    QColor(0xf5, 0xf6, 0xf8), QColor(0xff, 0xff, 0xff), QColor(0xee, 0xf0, 0xf3),
    QColor(0xe4, 0xe7, 0xec), QColor(0x1d, 0x1f, 0x23), QColor(0x6b, 0x70, 0x78),
    QColor(0xd2, 0xd6, 0xdc), QColor(0x34, 0x61, 0xe0), QColor(0xff, 0xff, 0xff),
    QColor(0x2a, 0x55, 0xc8), QColor(0x9a, 0xa0, 0xa8),
};

}  // namespace

QPalette theme_palette(bool dark) {
  const Colours& c = dark ? kDark : kLight;
  QPalette palette;
  // Disabled differs from the other groups only in muted text and a border-coloured highlight;
  // Theme::muted_text relies on this, as it reads the Disabled text colour.
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const bool disabled = group == QPalette::Disabled;
    palette.setColor(group, QPalette::Window, c.window);
    palette.setColor(group, QPalette::WindowText, disabled ? c.muted : c.text);
    palette.setColor(group, QPalette::Base, c.surface);
    palette.setColor(group, QPalette::AlternateBase, c.alternate);
    palette.setColor(group, QPalette::Text, disabled ? c.muted : c.text);
    palette.setColor(group, QPalette::PlaceholderText, c.muted);
    palette.setColor(group, QPalette::Button, c.raised);
    palette.setColor(group, QPalette::ButtonText, disabled ? c.muted : c.text);
    palette.setColor(group, QPalette::BrightText, c.accent_text);
    palette.setColor(group, QPalette::Highlight, disabled ? c.border : c.accent);
    palette.setColor(group, QPalette::HighlightedText, c.accent_text);
    palette.setColor(group, QPalette::Link, c.link);
    palette.setColor(group, QPalette::LinkVisited, c.link);
    palette.setColor(group, QPalette::ToolTipBase, c.raised);
    palette.setColor(group, QPalette::ToolTipText, c.text);
    // Factors are percentages of brightness: the dark set's 60 becomes 69, while the light set's
    // 236 would pass 255 and is capped.
    palette.setColor(group, QPalette::Light, c.raised.lighter(115));
    palette.setColor(group, QPalette::Midlight, c.raised);
    palette.setColor(group, QPalette::Mid, c.border);
    palette.setColor(group, QPalette::Dark, c.border.darker(130));
    palette.setColor(group, QPalette::Shadow, c.shadow);
  }
  return palette;
}

void apply_theme(bool dark) {
  QGuiApplication::setPalette(theme_palette(dark));
  Theme::instance()->set_dark(dark);
}

Theme::Theme() : palette_(theme_palette(true)) {}

Theme* Theme::instance() {
  // Lives as long as the process, so that every QML engine shares the one palette.
  static Theme* theme = new Theme;
  return theme;
}

Theme* Theme::create(QQmlEngine* /*engine*/, QJSEngine* /*script_engine*/) {
  Theme* theme = instance();
  // Without this the QML engine could delete the object, which instance() still hands to other
  // engines.
  QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
  return theme;
}

void Theme::set_dark(bool dark) {
  if (dark == dark_) return;
  dark_ = dark;
  // Stored before the signal, because bindings read the colours again while it is being emitted.
  palette_ = theme_palette(dark);
  emit changed();
}

}  // namespace korvel::desktop
