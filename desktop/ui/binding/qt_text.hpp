// UTF-8 texts of the app as Qt strings and variants.
#pragma once

#include <QString>
#include <QVariant>
#include <string_view>

namespace korvel::desktop::ui {

inline QString qt_text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QVariant qt_variant(std::string_view text) {
  return QVariant(qt_text(text));
}

}  // namespace korvel::desktop::ui
