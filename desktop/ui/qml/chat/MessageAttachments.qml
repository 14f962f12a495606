// A message's attachments in order: each a loaded image, the placeholder of an image still
// being fetched, or a file box.
import QtQuick
import Qt.labs.qmlmodels
import Vessamy

Column {
    id: list

    required property ChatBinding chat
    required property int rowIndex
    property var items: []

    topPadding: 0.25 * ThemeColors.rem
    spacing: 0.375 * ThemeColors.rem

    Repeater {
        model: list.items

        delegate: DelegateChooser {
            role: "look"

            DelegateChoice {
                roleValue: ChatBinding.Image

                AttachmentImage {
                    required property var modelData
                    required property int index

                    objectName: ElementIds.of("img-att", list.rowIndex, index)
                    chat: list.chat
                    attachment: modelData
                }
            }

            DelegateChoice {
                roleValue: ChatBinding.ImageLoading

                AttachmentLoading {
                    required property var modelData
                    required property int index

                    objectName: ElementIds.of("img-load", list.rowIndex, index)
                    maxWidth: list.width
                    chat: list.chat
                    attachment: modelData
                }
            }

            DelegateChoice {
                roleValue: ChatBinding.File

                AttachmentFile {
                    required property var modelData
                    required property int index

                    objectName: ElementIds.of("file-att", list.rowIndex, index)
                    width: Math.min(360, list.width)
                    chat: list.chat
                    attachment: modelData
                }
            }
        }
    }
}
