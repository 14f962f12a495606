// The timeline, "chat-timeline-scroll": a list of message rows that draws only the rows in
// view, under its header (the load-older button and the welcome block). It follows the app's
// scroll requests (to the newest row, or to a row a jump names) and stays at the newest row
// while it is there; when an older page is put in front of the rows, the row the user was
// reading stays where it was on screen.
import QtQuick
import QtQuick.Controls
import Vessamy

ListView {
    id: timeline

    required property ChatBinding chat
    required property FormInputs inputs

    // Whether the view keeps to its end as rows grow (images arriving): it does while its
    // last position was the end, and while it positions itself that does not count.
    property bool followEnd: true
    property bool positioning: false
    // The row on screen when an older page began to arrive, its distance from the view's top,
    // and how many rows went in front of it.
    property int anchorIndex: -1
    property real anchorOffset: 0
    property int anchorShift: 0
    // Whether the window has shown a frame since the view was made. Until then no rows are
    // made beyond the view: it is still being placed at its newest row, and rows made for
    // where it passed on the way would be made in vain.
    property bool framed: false

    objectName: "chat-timeline-scroll"
    clip: true
    model: timeline.chat.messages
    spacing: 0.125 * ThemeColors.rem
    // The top margin also gives the first row's hover bar, 8 px above it, room to show.
    topMargin: 0.75 * ThemeColors.rem
    bottomMargin: 0.75 * ThemeColors.rem
    boundsBehavior: Flickable.StopAtBounds
    cacheBuffer: framed ? 600 : 0

    header: TimelineHeader {
        width: timeline.width
        chat: timeline.chat
    }

    delegate: ChatMessageRow {
        width: timeline.width
        chat: timeline.chat
        inputs: timeline.inputs
    }

    ScrollBar.vertical: ScrollBar {}

    onContentYChanged: if (!positioning) followEnd = atYEnd
    onContentHeightChanged: if (followEnd) keepAtEnd()
    onHeightChanged: if (followEnd) keepAtEnd()
    Component.onCompleted: toEnd()

    Connections {
        target: timeline.Window.window
        enabled: !timeline.framed

        function onFrameSwapped() {
            timeline.framed = true;
        }
    }

    // Goes to the end once the layout of this turn of the event loop is done.
    Timer {
        id: endTimer

        interval: 0
        onTriggered: timeline.toEnd()
    }

    // Until the first frame the view goes to its end at once, each time its size or its
    // rows' heights change, so that the window opens on the newest rows rather than on the
    // oldest and then jumping; after that, once the layout of this turn is done.
    function keepAtEnd() {
        if (!framed && !positioning)
            toEnd();
        endTimer.restart();
    }

    function toEnd() {
        if (!followEnd)
            return;
        positioning = true;
        positionViewAtEnd();
        // The end of the list lies below its last row by the bottom margin.
        const end = originY + contentHeight + bottomMargin - height;
        if (end > contentY)
            contentY = end;
        positioning = false;
    }

    // Puts a row in the middle of the view, and stops following the end.
    function toRow(row: int) {
        positioning = true;
        followEnd = false;
        forceLayout();
        positionViewAtIndex(row, ListView.Center);
        positioning = false;
    }

    Connections {
        target: timeline.chat

        function onScrollToBottomRequested() {
            timeline.followEnd = true;
            timeline.forceLayout();
            timeline.toEnd();
        }

        function onScrollToRowRequested(row: int) {
            timeline.toRow(row);
        }
    }

    // The first row whose delegate covers a point of the view's top edge, or -1.
    function topVisibleIndex(): int {
        for (let y = contentY; y < contentY + height; y += 4) {
            const at = indexAt(width / 2, y);
            if (at >= 0)
                return at;
        }
        return -1;
    }

    // Once the list has placed the new rows, the anchored row goes back to its place.
    Timer {
        id: anchorTimer

        interval: 0
        onTriggered: {
            const at = timeline.anchorIndex + timeline.anchorShift;
            timeline.anchorIndex = -1;
            timeline.positioning = true;
            timeline.positionViewAtIndex(at, ListView.Beginning);
            const item = timeline.itemAtIndex(at);
            if (item !== null)
                timeline.contentY = item.y - timeline.anchorOffset;
            timeline.positioning = false;
        }
    }

    Connections {
        target: timeline.chat.messages

        function onRowsAboutToBeInserted(parent, first: int, last: int) {
            if (first !== 0 || timeline.count === 0 || timeline.followEnd)
                return;
            const at = timeline.anchorIndex >= 0 ? timeline.anchorIndex
                                                 : timeline.topVisibleIndex();
            const item = at >= 0 ? timeline.itemAtIndex(at) : null;
            if (item === null)
                return;
            if (timeline.anchorIndex < 0) {
                timeline.anchorIndex = at;
                timeline.anchorOffset = item.y - timeline.contentY;
                timeline.anchorShift = 0;
            }
            timeline.anchorShift += last - first + 1;
        }

        function onRowsInserted() {
            if (timeline.anchorIndex >= 0)
                anchorTimer.restart();
        }

        function onModelReset() {
            timeline.followEnd = true;
            endTimer.restart();
        }
    }
}
