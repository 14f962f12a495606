// Element ids built in QML are those of the view rules.
#include "desktop/ui/binding/element_ids_qml.hpp"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <memory>

#include "desktop/views/root/element_ids.hpp"

namespace korvel::desktop::ui {
namespace {

// Builds ids both in QML, through ElementIds.of, and in C++, through views::element_id and
// ElementIds::join, and compares the texts, so that an item named in QML can be found by an id
// made with the view rules.
TEST(ElementIdsQml, QmlBuildsTheSameIdsAsTheViewRules) {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine);
  component.setData(R"(
    import QtQml
    import Vessamy
    QtObject {
      property string row: ElementIds.of("msg-row", 3)
      property string key: ElementIds.of("ch-np", "cat-1-0", "mut")
      property string pair: ElementIds.of("mem", 0, 2)
      property string big: ElementIds.of("rxn", 4294967296, 1)
    }
  )",
                    QUrl());
  std::unique_ptr<QObject> object(component.create());
  // create() returns null when the QML does not load, for example when an import is not found; the
  // error string then says why.
  ASSERT_NE(object, nullptr) << component.errorString().toStdString();
  EXPECT_EQ(object->property("row").toString().toStdString(), views::element_id("msg-row", 3));
  EXPECT_EQ(object->property("key").toString().toStdString(),
            views::element_id("ch-np", "cat-1-0", "mut"));
  EXPECT_EQ(object->property("pair").toString().toStdString(), views::element_id("mem", 0, 2));
  // 4294967296 is 2 to the power of 32; cut to 32 bits it would give rxn-0-1.
  EXPECT_EQ(object->property("big").toString(), "rxn-4294967296-1");
}

TEST(ElementIdsQml, NumbersThatAreNotWholeAreText) {
  EXPECT_EQ(ElementIds::join("x", {1.5}), "x-1.5");
  // The first dash joins the parts, the second is the minus sign.
  EXPECT_EQ(ElementIds::join("x", {-2}), "x--2");
  EXPECT_EQ(ElementIds::join("x", {QStringLiteral("uncat-3")}), "x-uncat-3");
}

}  // namespace
}  // namespace korvel::desktop::ui
