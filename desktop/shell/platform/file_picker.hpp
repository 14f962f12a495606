#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

class QFileDialog;

namespace korvel::desktop::platform {

// What a file dialog is for; it fixes the title, the one filter and the selection mode.
enum class FilePickKind : std::uint8_t { Attachments = 0, Avatar = 1, ServerBanner = 2 };

struct FilePickOptions {
  std::string_view title;
  std::string_view filter_name;
  std::span<const std::string_view> extensions;
  bool multiple;
};

const FilePickOptions& file_pick_options(FilePickKind kind);

// The chosen files of one dialog, in the dialog's order; never empty.
struct FilesPicked {
  FilePickKind kind;
  std::vector<std::filesystem::path> paths;
};

// Where a dialog's result goes: a sending end of the UI thread's event channel.
using FilesPickedSink = std::function<void(FilesPicked)>;

// Opens the file-open dialog for `kind` and returns at once; the UI thread never waits for
// it. When the user chooses, the paths are posted to `sink` as one event; a cancelled dialog
// posts nothing. Each call opens a dialog of its own, with no owner window and no starting
// folder; it deletes itself when it closes. The pointer is for tests that drive it.
QFileDialog* open_file_picker(FilePickKind kind, FilesPickedSink sink);

}  // namespace korvel::desktop::platform
