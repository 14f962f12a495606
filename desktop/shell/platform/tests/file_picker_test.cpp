/*
 * Opens real Qt file dialogs through open_file_picker, drives them from code as a user would, and
 * checks the FilesPicked events that come back. The fixture fills a temporary folder with small
 * files, points each dialog at it and collects the events in events_. The parameterised tests run
 * once for each row of kPickerCases, while the last test opens two dialogs side by side.
 */
#include "desktop/shell/platform/file_picker.hpp"

#include <QFileDialog>
#include <QPointer>
#include <QTest>
#include <fstream>

#include "desktop/shell/platform/tests/temp_env.hpp"

namespace korvel::desktop::platform {
namespace {

using testing::TempDir;

struct PickerCase {
  FilePickKind kind;
  QString title;
  QString filter;
  QFileDialog::FileMode mode;
  QString typed;                    // what the user chooses, as the dialog's line takes it
  std::vector<std::string> chosen;  // the file names posted, in order
};

// The attachment row types quoted names in the order c, a, b, and the event must keep that order
// rather than sort it. The banner row picks b.pdf although its filter lists images, so a typed
// name is not held to the filter.
const PickerCase kPickerCases[] = {
    {FilePickKind::Attachments,
     "Attach Files",
     "Supported files (*.png *.jpg *.jpeg *.gif *.webp *.pdf *.txt *.md)",
     QFileDialog::ExistingFiles,
     "\"c.txt\" \"a.png\" \"b.pdf\"",
     {"c.txt", "a.png", "b.pdf"}},
    {FilePickKind::Avatar,
     "Choose Avatar Image",
     "Images (*.png *.jpg *.jpeg *.gif *.webp)",
     QFileDialog::ExistingFile,
     "a.png",
     {"a.png"}},
    {FilePickKind::ServerBanner,
     "Choose Server Banner",
     "Images (*.png *.jpg *.jpeg *.gif *.webp)",
     QFileDialog::ExistingFile,
     "b.pdf",
     {"b.pdf"}},
};

class FilePickerTest : public ::testing::TestWithParam<std::size_t> {
 protected:
  // The files must exist, because a QFileDialog in an ExistingFile or ExistingFiles mode refuses
  // to accept a name it cannot find.
  void SetUp() override {
    for (const char* name : {"a.png", "b.pdf", "c.txt"}) std::ofstream(dir_.path() / name) << "x";
  }

  // The callback captures the fixture, so events land in events_ for as long as the test runs.
  // Setting the directory lets the tests select bare names such as "a.png".
  QFileDialog* open(FilePickKind kind) {
    QFileDialog* dialog = open_file_picker(
        kind, [this](FilesPicked picked) { events_.push_back(std::move(picked)); });
    dialog->setDirectory(QString::fromStdString(dir_.path().string()));
    return dialog;
  }

  std::vector<std::filesystem::path> paths(const std::vector<std::string>& names) const {
    std::vector<std::filesystem::path> out;
    for (const auto& name : names) out.push_back(dir_.path() / name);
    return out;
  }

  TempDir dir_;
  std::vector<FilesPicked> events_;
};

TEST_P(FilePickerTest, OffersOneFilterAndPostsTheChoiceAsOneEvent) {
  const PickerCase& c = kPickerCases[GetParam()];
  QFileDialog* dialog = open(c.kind);
  QPointer<QFileDialog> alive = dialog;
  EXPECT_EQ(dialog->windowTitle(), c.title);
  EXPECT_EQ(dialog->nameFilters(), QStringList{c.filter});
  EXPECT_EQ(dialog->fileMode(), c.mode);
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
  EXPECT_EQ(dialog->parentWidget(), nullptr);
  EXPECT_FALSE(dialog->isModal()) << "the UI stays usable while the dialog is open";
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(events_.empty()) << "nothing is posted before the user chooses";

  dialog->selectFile(c.typed);
  // QFileDialog makes accept() protected, but it is public in QDialog; the virtual call still runs
  // the file dialog's own version.
  static_cast<QDialog*>(dialog)->accept();
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].kind, c.kind);
  EXPECT_EQ(events_[0].paths, paths(c.chosen));
  EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); })) << "the dialog deletes itself";
}

TEST_P(FilePickerTest, ACancelledDialogPostsNothing) {
  QFileDialog* dialog = open(kPickerCases[GetParam()].kind);
  QPointer<QFileDialog> alive = dialog;
  dialog->reject();
  EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }));
  // Checked after the dialog is gone, so an event posted during its destruction would be noticed
  // too.
  EXPECT_TRUE(events_.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, FilePickerTest,
                         ::testing::Range<std::size_t>(0, std::size(kPickerCases)));

// The fixture is parameterised but this is a TEST_F, so GetParam() must not be called here. The
// second dialog closes first, so b.pdf has to be events_[0].
TEST_F(FilePickerTest, DialogsOpenAtOnceReportInTheOrderTheyClose) {
  QFileDialog* first = open(FilePickKind::Avatar);
  QFileDialog* second = open(FilePickKind::Avatar);
  ASSERT_NE(first, second);
  second->selectFile("b.pdf");
  static_cast<QDialog*>(second)->accept();
  first->selectFile("a.png");
  static_cast<QDialog*>(first)->accept();
  ASSERT_EQ(events_.size(), 2u);
  EXPECT_EQ(events_[0].paths, paths({"b.pdf"}));
  EXPECT_EQ(events_[1].paths, paths({"a.png"}));
}

}  // namespace
}  // namespace korvel::desktop::platform
