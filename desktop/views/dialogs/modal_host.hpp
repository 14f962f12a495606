// The modal host: which dialog each ModalState variant opens and in what frame, and the
// dialogs the host draws itself: Add Server, Create Category, the four confirmations and
// the image viewer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/app/state.hpp"
#include "desktop/views/dialogs/channel_report_forms.hpp"
#include "desktop/views/dialogs/modal_frame.hpp"

namespace korvel::desktop::views::dialogs {

inline constexpr float kAddServerWidth = 420.0F;
inline constexpr float kCreateCategoryWidth = 380.0F;
inline constexpr float kConfirmationWidth = 400.0F;
inline constexpr float kLightboxMaxWidth = 1080.0F;
inline constexpr float kLightboxMaxHeight = 680.0F;

// The dialog the host draws; the view model of each comes from its own function.
enum class DialogKind : std::uint8_t {
  none = 0,               // nothing at all, not an empty overlay
  add_server = 1,         // add_server_form
  channel_form = 2,       // channel_form (CreateChannel, EditChannel)
  confirmation = 3,       // confirmation (the four Confirm variants)
  create_category = 4,    // create_category_form
  dm_picker = 5,          // dm_picker
  member_card = 6,        // member_card
  report_form = 7,        // report_form (ReportMessage, ReportUser)
  server_management = 8,  // server_management
  settings = 9,           // settings_modal
  lightbox = 10,          // lightbox
};

DialogKind dialog_kind(const app::ModalState& modal);

struct ModalHostView {
  DialogKind kind = DialogKind::none;
  // The shared frame; none for the confirmations and the image viewer, which draw their
  // own backdrops, and for no dialog.
  std::optional<ModalFrameView> frame;
};

// Reads modal, and for the member card and server management whether their record exists
// (the frame is narrower then).
ModalHostView modal_host(const app::KorvelApp& app);

struct AddServerFormView {
  ModalHeaderView header;  // "Add Server"
  FormFieldView url;       // add_server_url_input; Enter runs add_server_from_input
  FormFieldView name;      // add_server_name_input
  FormButtonView submit;   // add_server_from_input
};

AddServerFormView add_server_form();

struct CreateCategoryFormView {
  ModalHeaderView header;  // "Create Category"
  FormFieldView name;      // category_name_input, no Enter action
  FormButtonView submit;   // create_category_action
};

CreateCategoryFormView create_category_form();

// What a confirmation's OK button runs; it closes the dialog first and then acts.
enum class ConfirmAction : std::uint8_t {
  delete_channel = 0,  // delete_channel_action(target id)
  delete_message = 1,  // delete_message_action(target id)
  sign_out = 2,        // sign_out_action(target id, all_devices)
  remove_server = 3,   // remove_server_action(target id)
};

struct ConfirmationView {
  // Black at 60 % over the window, card centred; a click on the backdrop does nothing.
  std::string_view backdrop_id = "confirm-backdrop";
  bool backdrop_closes = false;
  float width = kConfirmationWidth;
  std::string title;
  std::string_view body;
  std::string_view cancel_id = "confirm-cancel-btn";  // close_modal
  std::string_view cancel_label = "Cancel";
  std::string_view ok_id = "confirm-ok-btn";
  std::string_view ok_label;
  ConfirmAction action = ConfirmAction::delete_channel;
  // The channel, message or server id captured for the OK action.
  std::string target_id;
  bool all_devices = false;
};

// The four Confirm variants; none for any other.
std::optional<ConfirmationView> confirmation(const app::ModalState& modal);

struct LightboxView {
  std::string_view backdrop_id = "lightbox-backdrop";  // black at 84 %; a click closes
  std::string_view image_box_id = "lightbox-img-box";  // clicks stop here
  float max_width = kLightboxMaxWidth;
  float max_height = kLightboxMaxHeight;
  std::string media_key;  // as the dialog holds it: the cached file's path, or its media key
  // The cached file: the dialog's path while loaded_media still holds it, or the file its
  // media key names there; none once it is no longer loaded, and then there is neither an
  // image nor a file to open.
  std::optional<std::string> image_path;
  std::uint8_t kind = 0;
  std::string_view bar_id = "lightbox-bar";  // clicks stop here
  std::string file_name;
  std::string_view open_external_id = "lb-open-ext";
  std::string_view open_external_label = "Open Externally";
  // open_link_or_error_notice with the cached file; the viewer stays open. None (the button
  // drawn without its handler) while the file is not loaded.
  std::optional<std::string> open_external_target;
  std::string_view close_id = "lb-close";  // close_modal
  std::string_view close_label = "Close";
};

// ImageLightbox gives the viewer; none for any other variant. Reads modal and loaded_media.
std::optional<LightboxView> lightbox(const app::KorvelApp& app);

}  // namespace korvel::desktop::views::dialogs
