// QML values turned into element-id parts and joined by the view rules' element_id.
#include "desktop/ui/binding/element_ids_qml.hpp"

#include <QJSEngine>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "desktop/views/root/element_ids.hpp"

namespace korvel::desktop::ui {
namespace {

// QML hands numbers over as doubles; a whole one within 64 bits is a position.
bool whole_number(const QVariant& value, std::int64_t& out) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      out = value.toLongLong();
      return true;
    case QMetaType::Double:
    case QMetaType::Float: {
      const double number = value.toDouble();
      if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.0e18) {
        out = static_cast<std::int64_t>(number);
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

}  // namespace

ElementIds* ElementIds::create(QQmlEngine* /*engine*/, QJSEngine* /*script_engine*/) {
  return new ElementIds;
}

QString ElementIds::join(const QString& name, const QVariantList& parts) {
  // The parts borrow these texts, which must outlive the join.
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(parts.size()));
  std::vector<views::IdPart> id_parts;
  id_parts.reserve(static_cast<std::size_t>(parts.size()));
  for (const QVariant& part : parts) texts.push_back(part.toString().toStdString());
  for (qsizetype i = 0; i < parts.size(); ++i) {
    std::int64_t number = 0;
    if (whole_number(parts[i], number)) {
      id_parts.emplace_back(number);
    } else {
      id_parts.emplace_back(texts[static_cast<std::size_t>(i)]);
    }
  }
  return QString::fromStdString(views::join_element_id(name.toStdString(), id_parts));
}

QString ElementIds::of(const QString& name, const QVariant& a) const {
  return join(name, {a});
}

QString ElementIds::of(const QString& name, const QVariant& a, const QVariant& b) const {
  return join(name, {a, b});
}

QString ElementIds::of(const QString& name, const QVariant& a, const QVariant& b,
                       const QVariant& c) const {
  return join(name, {a, b, c});
}

}  // namespace korvel::desktop::ui
