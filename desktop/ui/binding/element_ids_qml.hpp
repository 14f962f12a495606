// The element-id helper for QML: the same join of a name and its parts that the view rules
// and the tests use, so that a delegate's objectName is "msg-row-3" wherever it is built.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

class QQmlEngine;
class QJSEngine;

namespace korvel::desktop::ui {

// Stateless: it reads nothing of the app, so every view may call it.
class ElementIds : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  static ElementIds* create(QQmlEngine* engine, QJSEngine* script_engine);

  // `ElementIds.of("msg-row", 3)` gives "msg-row-3", `ElementIds.of("ch-np", key, "mut")`
  // "ch-np-{key}-mut". A whole number is a position; anything else is used as text.
  Q_INVOKABLE QString of(const QString& name, const QVariant& a) const;
  Q_INVOKABLE QString of(const QString& name, const QVariant& a, const QVariant& b) const;
  Q_INVOKABLE QString of(const QString& name, const QVariant& a, const QVariant& b,
                         const QVariant& c) const;

  static QString join(const QString& name, const QVariantList& parts);

 private:
  ElementIds() = default;
};

}  // namespace korvel::desktop::ui
