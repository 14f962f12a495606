// Test support: where the window's named items are, written on request for a test that drives
// the running program with the real pointer and keyboard.
#pragma once

class QQuickWindow;

namespace korvel::desktop::ui {

inline constexpr char kItemGeometryVariable[] = "VESSAMY_TEST_ITEM_GEOMETRY";

// With VESSAMY_TEST_ITEM_GEOMETRY=PATH in the environment: each time a file PATH.request
// appears, the hook removes it, lets the window draw a frame begun after the request, then
// writes PATH as one JSON object (under a temporary name, renamed into place):
//   {"request": <the request file's text>, "window": {id, x, y, width, height, visible, active},
//    "items": [{name, x, y, width, height, shown: [x, y, width, height] or null, opacity,
//               focus, text?, texts?: [{text, bold, italic}]}],
//    "widgets": [{kind: "tray-icon" | "menu-action", text?, x, y, width, height}]}
// Items are the visible ones with an object name, in scene coordinates; "shown" is the part
// inside the window and every clipping parent, "text" a text item's shown text (a masked
// field's dots), "texts" those of the unnamed text items under it (a message's body runs,
// with their weight and slant). Widgets are the tray icon and the actions of open menus, on the
// screen. Without the variable nothing is started.
void start_item_geometry_hook(QQuickWindow& window);

}  // namespace korvel::desktop::ui
