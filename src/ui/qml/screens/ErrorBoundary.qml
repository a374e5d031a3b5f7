import QtQuick
import Corvane

// Stands above everything the window draws. Once a part beneath it fails to draw, it shows the
// error screen in place of the whole interface for the rest of the run; there is no retry.
Item {
    id: boundary

    default property alias content: holder.data
    // Where the engine's errors are kept (QmlErrorLog); a boundary without one shows none.
    property QmlErrorLog errorLog: null
    property bool hasError: false
    property string message: ""
    property string stack: ""

    function fail(failureMessage, failureStack) {
        if (hasError)
            return
        message = failureMessage || ""
        stack = failureStack || ""
        hasError = true
    }

    // A loader that could not create its page: the message names the page, the stack is the QML
    // engine's list of errors.
    function failedToLoad(pageName) {
        fail("Cannot draw the " + pageName + " page", errorLog ? errorLog.take() : "")
    }

    Item {
        id: holder

        anchors.fill: parent
        visible: !boundary.hasError
    }

    Loader {
        anchors.fill: parent
        active: boundary.hasError
        // The qmllint of Qt 6.4 cannot follow an id into a component.
        sourceComponent: ErrorScreen {
            message: boundary.message // qmllint disable unqualified
            stack: boundary.stack // qmllint disable unqualified
        }
    }
}
